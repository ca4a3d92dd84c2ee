#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include "ui/common/Prompter.h"

// The real message boxes, opened and answered the way a user would.
class PrompterTest : public QObject {
    Q_OBJECT
private slots:
    // A box with a short text is still wide enough for its whole title, with room for the
    // title bar's icon and buttons; a long text widens the box beyond that.
    void boxesAreWideEnoughForTheirTitles() {
        MessageBoxPrompter prompter;
        const struct {
            const char16_t* title;
            const char16_t* text;
        } cases[] = {
            {u"Orlwen提醒您：", u"删除成功！"},
            {u"Orlwen恭喜您：", u"添加账户成功！"},
            {u"Orlwen提醒您：", u"OK"},
        };
        for (const auto& c : cases) {
            const QString title = QString::fromUtf16(c.title);
            int width = 0;
            int titleWidth = 0;
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                QVERIFY(box != nullptr);
                QVERIFY(QTest::qWaitForWindowExposed(box));
                width = box->width();
                titleWidth = box->fontMetrics().horizontalAdvance(box->windowTitle());
                box->button(QMessageBox::Ok)->click();
            });
            QCOMPARE(prompter.prompt(nullptr, Prompter::Icon::None, title,
                                     QString::fromUtf16(c.text), QMessageBox::Ok),
                     QMessageBox::Ok);
            // The title bar needs the title's width plus its icon and close button.
            QVERIFY2(
                width >= titleWidth + 100,
                qPrintable(
                    QStringLiteral("%1: %2 < %3 + 100").arg(title).arg(width).arg(titleWidth)));
        }
    }
};

QTEST_MAIN(PrompterTest)
#include "PrompterTest.moc"
