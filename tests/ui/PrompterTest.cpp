/*
 * Opens the real modal dialogs of MessageBoxPrompter and answers them from inside. A prompter call
 * blocks in the dialog's own event loop until the dialog ends, so each test first queues a
 * zero-delay timer and then makes the call. The timer's lambda runs in that nested loop, takes the
 * dialog from QApplication::activeModalWidget(), inspects it and ends it by a click, a key or a
 * rejection. What it finds goes out through locals captured by reference, which are compared once
 * the call has returned.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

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
            // Filled in by the lambda while the box is open and read after prompt() returns, when
            // the test no longer has a pointer to the box.
            int width = 0;
            int titleWidth = 0;
            // This has to be queued before prompt(), which does not return until the box is
            // answered; the timer fires as soon as the box's event loop runs.
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                QVERIFY(box != nullptr);
                // A message box settles its size when it is shown, so a width read before this
                // wait could be a provisional one.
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

    // A choice shows a button of each caption (the style orders them); a click gives the button's
    // index, Esc and Enter the last one (the cancel).
    void aChoiceGivesTheButtonChosenAndEscTheLast() {
        MessageBoxPrompter prompter;
        const QStringList captions{"仍然撤销", "只撤销未改动的", "取消"};
        // 1 is the index of the caption to click; -1 stands for Escape and -2 for Return. Both
        // negative values expect index 2, the last of the three captions.
        for (const int pressed : {1, -1, -2}) {
            QStringList shown;
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                QVERIFY(box != nullptr);
                // The texts are gathered before the box is answered, because the answer ends it.
                for (QAbstractButton* button : box->buttons()) {
                    shown << button->text();
                }
                if (pressed < 0) {
                    // The key goes to the box rather than to one of its buttons, so the dialog's
                    // own handling of Escape and Return picks the button.
                    QTest::keyClick(box, pressed == -1 ? Qt::Key_Escape : Qt::Key_Return);
                    return;
                }
                // Buttons are looked up by caption because their position in buttons() need not
                // match their index in captions.
                for (QAbstractButton* button : box->buttons()) {
                    if (button->text() == captions.at(pressed)) {
                        button->click();
                    }
                }
            });
            const int chosen =
                prompter.choose(nullptr, Prompter::Icon::Question, Prompter::kRemindTitle,
                                "其中 2 笔之后又被修改过：", captions);
            QCOMPARE(chosen, pressed < 0 ? 2 : pressed);
            // Sorting both lists compares which captions are shown and how often, leaving their
            // order out of it.
            shown.sort();
            QStringList expected = captions;
            expected.sort();
            QCOMPARE(shown, expected);
        }
    }

    // The other dialogs are the platform's, with the title, filters and start asked for; a
    // cancelled one gives nothing.
    void theDialogsShowWhatIsAskedAndCancelToNothing() {
        MessageBoxPrompter prompter;
        QTemporaryDir dir;
        const QString start = dir.filePath(QStringLiteral("账目.xls"));
        const QStringList filters{QStringLiteral("XLS表格 (*.xls)"),
                                  QStringLiteral("CSV表格 (*.csv)")};
        // One row per dialog: ask makes the blocking call and tells whether it came back empty,
        // check looks at the dialog while it is open, and name identifies the row in a failure
        // message.
        const struct {
            const char* name;
            std::function<bool()> ask;  // true when nothing came back
            std::function<void(QDialog*)> check;
        } cases[] = {
            {"open file",
             [&] {
                 return prompter.openFile(nullptr, QStringLiteral("选择账单文件"), filters)
                     .isEmpty();
             },
             [&](QDialog* dialog) {
                 auto* files = qobject_cast<QFileDialog*>(dialog);
                 QVERIFY(files != nullptr);
                 QCOMPARE(files->windowTitle(), QStringLiteral("选择账单文件"));
                 QCOMPARE(files->nameFilters(), filters);
                 QCOMPARE(files->acceptMode(), QFileDialog::AcceptOpen);
             }},
            {"save file",
             [&] {
                 return prompter
                     .saveFile(nullptr, {.title = QStringLiteral("Orlwen记账本导出表格"),
                                         .filters = filters,
                                         .initialPath = start,
                                         .defaultSuffix = QStringLiteral("xls")})
                     .isEmpty();
             },
             [&](QDialog* dialog) {
                 auto* files = qobject_cast<QFileDialog*>(dialog);
                 QVERIFY(files != nullptr);
                 QCOMPARE(files->windowTitle(), QStringLiteral("Orlwen记账本导出表格"));
                 QCOMPARE(files->nameFilters(), filters);
                 QCOMPARE(files->selectedNameFilter(), filters.first());
                 QCOMPARE(files->acceptMode(), QFileDialog::AcceptSave);
                 QCOMPARE(files->defaultSuffix(), QStringLiteral("xls"));
                 // Only the folder part of initialPath is compared here. Both sides go through
                 // QDir::absolutePath(), so they are written the same way.
                 QCOMPARE(files->directory().absolutePath(), QDir(dir.path()).absolutePath());
             }},
            {"folder",
             [&] {
                 return prompter.folder(nullptr, QStringLiteral("备份位置"), dir.path()).isEmpty();
             },
             [&](QDialog* dialog) {
                 auto* files = qobject_cast<QFileDialog*>(dialog);
                 QVERIFY(files != nullptr);
                 QCOMPARE(files->windowTitle(), QStringLiteral("备份位置"));
                 QCOMPARE(files->fileMode(), QFileDialog::Directory);
                 QCOMPARE(files->directory().absolutePath(), QDir(dir.path()).absolutePath());
             }},
            {"font",
             [&] {
                 // Font, colour and password come back as optionals, so cancelling is a missing
                 // value; the file and folder calls report it by an empty result instead.
                 return !prompter
                             .font(nullptr, QFont(QStringLiteral("WenQuanYi Micro Hei"), 22),
                                   QStringLiteral("标题字体"))
                             .has_value();
             },
             [&](QDialog* dialog) {
                 auto* fonts = qobject_cast<QFontDialog*>(dialog);
                 QVERIFY(fonts != nullptr);
                 QCOMPARE(fonts->windowTitle(), QStringLiteral("标题字体"));
                 // Only the size is compared, so the check does not depend on the named family
                 // being installed.
                 QCOMPARE(fonts->currentFont().pointSize(), 22);
             }},
            {"colour",
             [&] {
                 return !prompter.colour(nullptr, QColor(10, 20, 30), QStringLiteral("选择颜色"))
                             .has_value();
             },
             [&](QDialog* dialog) {
                 auto* colours = qobject_cast<QColorDialog*>(dialog);
                 QVERIFY(colours != nullptr);
                 QCOMPARE(colours->windowTitle(), QStringLiteral("选择颜色"));
                 QCOMPARE(colours->currentColor(), QColor(10, 20, 30));
             }},
            {"password",
             [&] {
                 return !prompter
                             .password(nullptr, QStringLiteral("输入密码"),
                                       QStringLiteral("“a.zip”有密码，请输入解压密码："))
                             .has_value();
             },
             [&](QDialog* dialog) {
                 auto* input = qobject_cast<QInputDialog*>(dialog);
                 QVERIFY(input != nullptr);
                 QCOMPARE(input->windowTitle(), QStringLiteral("输入密码"));
                 QCOMPARE(input->labelText(), QStringLiteral("“a.zip”有密码，请输入解压密码："));
                 QCOMPARE(input->textEchoMode(), QLineEdit::Password);
             }},
        };
        for (const auto& c : cases) {
            // Shows that a dialog really opened. A call that returned nothing without opening one
            // would satisfy ask() alone.
            bool seen = false;
            QTimer::singleShot(0, [&] {
                auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                QVERIFY2(dialog != nullptr, c.name);
                seen = true;
                // Cancelled once checked, also when a check fails.
                QTimer::singleShot(0, dialog, &QDialog::reject);
                // A failed QVERIFY or QCOMPARE returns only from the lambda it stands in. The
                // rejection queued above still runs after that, so ask() gets its return and the
                // loop cannot hang on an open dialog.
                c.check(dialog);
            });
            QVERIFY2(c.ask(), c.name);
            QVERIFY2(seen, c.name);
        }
    }
};

QTEST_MAIN(PrompterTest)
#include "PrompterTest.moc"
