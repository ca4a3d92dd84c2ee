#include "Screenshot.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

void saveScreenshot(QWidget& window, const QString& name) {
    const QString folder = qEnvironmentVariable("ORLWEN_SCREENSHOT_DIR");
    if (folder.isEmpty()) {
        return;
    }
    QDir().mkpath(folder);
    // What the window shows now, painted and on the screen.
    window.repaint();
    QTest::qWait(200);
    // The screen's own picture of the window: the web view's page is drawn by the engine and
    // only the screen shows it as the user sees it.
    QScreen* screen =
        window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
    const QPixmap picture =
        screen->grabWindow(0, window.frameGeometry().x(), window.frameGeometry().y(),
                           window.frameGeometry().width(), window.frameGeometry().height());
    QVERIFY(picture.save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}
