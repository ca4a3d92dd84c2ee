/*
 * Displays a percentage that another thread writes, by polling a shared atomic counter with a
 * timer. Attempts to close it are turned down until finish() sets m_finished.
 */
#include "ui/mainwin/BackupProgressWindow.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr int kWidth = 320;
constexpr int kWhole = 100;

}  // namespace

// Sharing ownership keeps the counter valid for as long as the window polls it. The window flags
// ask for a title bar without a close button.
BackupProgressWindow::BackupProgressWindow(std::shared_ptr<const std::atomic<int>> percent,
                                           QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_percent(std::move(percent)) {
    setWindowTitle(QStringLiteral("Orlwen记账本"));
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(kWidth);

    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("正在备份数据，请稍候……"), this);
    label->setObjectName(QStringLiteral("backupLabel"));
    layout->addWidget(label);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("backupProgressBar"));
    m_bar->setRange(0, kWhole);
    m_bar->setValue(0);
    m_bar->setFormat(QStringLiteral("%p%"));
    m_bar->setTextVisible(true);
    layout->addWidget(m_bar);

    m_refresh.setInterval(kRefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &BackupProgressWindow::refresh);
    m_refresh.start();
}

int BackupProgressWindow::shownPercent() const {
    return m_bar->value();
}

void BackupProgressWindow::finish() {
    m_refresh.stop();
    // Must be set before close(), because closeEvent and reject both refuse while it is false.
    m_finished = true;
    close();
}

void BackupProgressWindow::refresh() {
    // Keeps the bar in range whatever the counter holds: 104 shows as 100 and -1 as 0.
    m_bar->setValue(std::clamp(m_percent->load(), 0, kWhole));
}

// QDialog calls this for Esc, which would otherwise hide the window without a close event.
void BackupProgressWindow::reject() {
    if (m_finished) {
        QDialog::reject();
    }
}

void BackupProgressWindow::closeEvent(QCloseEvent* event) {
    if (m_finished) {
        QDialog::closeEvent(event);
    } else {
        event->ignore();
    }
}
