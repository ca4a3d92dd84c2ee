#include <QImage>
#include <QtTest>

#include "ui/common/AppIcon.h"

// The windows' icon and the installed icons are one picture: the PNGs the build renders for the
// install are, pixel for pixel, what the windows show at those sizes.
class AppIconTest : public QObject {
    Q_OBJECT
private slots:
    void installedPngsAreTheWindowsPicture() {
        for (int size : {48, 128, 256}) {
            const QString path = QStringLiteral(ICON_DIR "/%1x%1/" ORLWEN_APP_ID ".png").arg(size);
            const QImage installed(path);
            QVERIFY2(!installed.isNull(), qPrintable(path));
            const QImage shown = appPicture(size).toImage().convertToFormat(installed.format());
            QCOMPARE(shown.size(), QSize(size, size));
            // The seal's red, not an empty picture from a missing resource.
            QCOMPARE(shown.pixelColor(size / 2, size - size / 12), QColor(0xc6, 0x28, 0x28));
            QVERIFY2(shown == installed, qPrintable(path));
        }
    }
};

QTEST_MAIN(AppIconTest)
#include "AppIconTest.moc"
