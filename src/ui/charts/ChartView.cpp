#include "ui/charts/ChartView.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWidget>

#include "ui/charts/ChartPage.h"
#include "ui/charts/ChartRequestInterceptor.h"
#include "ui/charts/ChartWebView.h"

ChartView::ChartView(QObject* parent) : QObject(parent) {}

ChartView::~ChartView() {
    // The page must be gone before its profile.
    destroy();
    delete m_profile;
}

void ChartView::prepareEngine() {
    // The web engine shares its OpenGL context with the widgets; Qt requires the attribute
    // before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Chromium refuses to start its sandbox as root, and then the whole engine does not start.
    // Root runs the program only on build and test machines; for every other user the sandbox
    // stays on.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
}

bool ChartView::create(QWidget* host) {
    if (m_view) {
        return true;
    }
    if (host == nullptr) {
        return false;
    }
    if (m_profile == nullptr) {
        // A profile without a storage name is off the record: no cache, cookies or storage on
        // disk, and nothing shared with another view.
        m_profile = new QWebEngineProfile();
        m_interceptor = new ChartRequestInterceptor(this);
        connect(m_interceptor, &ChartRequestInterceptor::requestBlocked, this,
                &ChartView::requestBlocked);
        m_profile->setUrlRequestInterceptor(m_interceptor);
    }

    m_view = new ChartWebView(host);
    m_page = new ChartPage(m_profile, m_view);
    m_view->setPage(m_page);
    connect(m_page, &ChartPage::scriptError, this, &ChartView::scriptError);
    connect(m_page, &ChartPage::chartClicked, this, &ChartView::chartClicked);
    connect(m_page, &QWebEnginePage::loadFinished, this, &ChartView::loadFinished);
    // A chart has no use for back, reload or the page source.
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    applySettings();

    QLayout* layout = host->layout();
    if (layout == nullptr) {
        layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    layout->addWidget(m_view);
    m_view->show();
    return true;
}

void ChartView::disableNewWindows() {
    m_newWindowsDisabled = true;
    applySettings();
}

void ChartView::applySettings() {
    if (!m_page) {
        return;
    }
    QWebEngineSettings* settings = m_page->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    if (m_newWindowsDisabled) {
        settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    }
}

void ChartView::loadHtml(const QString& page) {
    if (!m_view) {
        return;
    }
    m_view->setHtml(page, QUrl(QStringLiteral("qrc:/")));
}

void ChartView::destroy() {
    // Deleted at once, not later: the profile may go right after, and a page must not outlive
    // its profile.
    delete m_view;
}

QWebEngineView* ChartView::view() const {
    return m_view;
}

QWebEnginePage* ChartView::page() const {
    return m_page;
}
