/*
 * Drives a real formula window through its child widgets and checks the outcome in two places: the
 * column list handed to the window, which it changes on a confirmed entry, and the scripted
 * prompter, which records messages for the test to read. Each test builds its own prompter, list
 * and window, so no list entry carries over from one test to the next. The application font is the
 * one thing shared between them, and the test that changes it puts it back.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "PrintChecks.h"
#include "Screenshot.h"
#include "ScriptedPrompter.h"
#include "core/print/FormulaColumnList.h"
#include "ui/print/FormulaColumnWindow.h"

namespace {

// The search is recursive and matches both type and object name, so the string has to equal the
// objectName the window sets; otherwise the result is null.
template <typename T>
T* named(const QWidget& window, const char* name) {
    return window.findChild<T*>(QString::fromLatin1(name));
}

// The order fixes the combo box indexes used below: 1 is 收入 and 2 is 支出.
const QStringList kTitles{QStringLiteral("时间"), QStringLiteral("收入"), QStringLiteral("支出")};

}  // namespace

// The formula window: references chosen from the printed columns, a column added on "确定" and
// removed again from the list, and the message for an empty name or formula.
class FormulaColumnWindowTest : public QObject {
    Q_OBJECT
private slots:
    void addsAColumnBuiltFromTheChosenColumns() {
        ScriptedPrompter prompter;
        FormulaColumnList columns;
        // An entry that already exists lets the test tell appending from replacing.
        columns.add({QStringLiteral("旧列"), QStringLiteral("1")});
        FormulaColumnWindow window(kTitles, columns, prompter);
        window.show();
        // focusWidget() is only meaningful once the window is active, so the focus check below
        // depends on this wait.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("公式设置"));
        QVERIFY(window.isModal());
        QCOMPARE(QApplication::focusWidget(), named<QLineEdit>(window, "nameEdit"));
        auto* box = named<QComboBox>(window, "columnBox");
        QCOMPARE(box->count(), 3);
        QCOMPARE(box->itemText(2), QStringLiteral("支出"));
        const QStringList labels = [&] {
            QStringList texts;
            for (const QLabel* label : window.findChildren<QLabel*>()) {
                texts << label->text();
            }
            return texts;
        }();
        for (const char* text : {"新增列名:", "相关计算列:", "公式:",
                                 "运算符号说明：支持嵌套括号、“^”、“+”、“-”、“*”、“/”",
                                 "公式样式:[第一列]*12(52+13)/(14-3)-[第三列]"}) {
            QVERIFY2(labels.contains(QString::fromUtf8(text)), text);
        }

        named<QLineEdit>(window, "nameEdit")->setText(QStringLiteral("结余"));
        // Choosing a column appends its reference, and the caret follows in the formula box.
        box->activated(1);
        auto* formula = named<QLineEdit>(window, "formulaEdit");
        QCOMPARE(formula->text(), QStringLiteral("[收入]"));
        QCOMPARE(QApplication::focusWidget(), formula);
        // The key lands at the caret, so this also proves that the caret stood behind the inserted
        // reference.
        QTest::keyClicks(formula, QStringLiteral("-"));
        // The signal is emitted directly because setCurrentIndex() would not emit activated. Index
        // 2 turns "[收入]-" into "[收入]-[支出]".
        box->activated(2);
        QCOMPARE(formula->text(), QStringLiteral("[收入]-[支出]"));
        QCOMPARE(formula->cursorPosition(), formula->text().size());
        saveScreenshot(window, QStringLiteral("formula-column-window"));

        named<QPushButton>(window, "okButton")->click();
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QVERIFY(prompter.shown.isEmpty());
        QCOMPARE(columns.names(), (QStringList{"旧列", "结余"}));
        QCOMPARE(columns.columns().last().formula, QStringLiteral("[收入]-[支出]"));

        // Deleting the old column from the list leaves the new one.
        columns.removeAt({0, 7});
        // The list held 旧列 at 0 and 结余 at 1. Index 7 is past the end and must be ignored rather
        // than disturb the removal of 0.
        QCOMPARE(columns.columns(),
                 (QList<FormulaColumn>{{QStringLiteral("结余"), QStringLiteral("[收入]-[支出]")}}));
    }

    // Every text shows whole, the help lines each on one line (never broken inside a word).
    void everyTextShowsWhole_data() {
        QTest::addColumn<double>("fontScale");
        QTest::newRow("the program's font") << 1.0;
        QTest::newRow("a larger desktop font") << 1.4;
    }
    void everyTextShowsWhole() {
        QFETCH(double, fontScale);
        const QFont programFont = QApplication::font();
        QFont font = programFont;
        font.setPointSizeF(programFont.pointSizeF() * fontScale);
        QApplication::setFont(font);
        // A failing QVERIFY returns from the function at once, so only a scope guard is sure to
        // keep the enlarged font out of later tests.
        const auto restore = qScopeGuard([&] { QApplication::setFont(programFont); });
        ScriptedPrompter prompter;
        FormulaColumnList columns;
        FormulaColumnWindow window(kTitles, columns, prompter);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        saveScreenshot(window, QStringLiteral("formula-column-window"));
        const QStringList cut = cutTexts(window);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
        for (const char* name : {"operatorsLabel", "sampleLabel"}) {
            auto* label = named<QLabel>(window, name);
            // Two lines of text need about twice the line spacing: with a spacing of 20, a label
            // under 40 high holds one line.
            QVERIFY2(label->height() < 2 * label->fontMetrics().lineSpacing(), name);
        }
    }

    // Each row leaves one field empty and the other filled, so each condition is tested by itself.
    void anEmptyNameOrFormulaIsRefused_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("formula");
        QTest::newRow("no name") << ""
                                 << "[收入]*2";
        QTest::newRow("no formula") << "双倍"
                                    << "";
    }
    void anEmptyNameOrFormulaIsRefused() {
        QFETCH(QString, name);
        QFETCH(QString, formula);
        ScriptedPrompter prompter;
        FormulaColumnList columns;
        FormulaColumnWindow window(kTitles, columns, prompter);
        window.show();
        named<QLineEdit>(window, "nameEdit")->setText(name);
        named<QLineEdit>(window, "formulaEdit")->setText(formula);
        named<QPushButton>(window, "okButton")->click();
        // The size is compared first because a failure here returns before shown[0] is read.
        QCOMPARE(prompter.shown.size(), 1);
        QCOMPARE(prompter.shown[0].title, QStringLiteral("提示"));
        QCOMPARE(prompter.shown[0].text, QStringLiteral("自定义列标题或者公式填写错误！"));
        QCOMPARE(prompter.shown[0].icon, Prompter::Icon::Error);
        // A refused entry keeps the window open with the list untouched, so the user can correct
        // it.
        QVERIFY(window.isVisible());
        QVERIFY(columns.isEmpty());
        // "取消" closes without a change.
        named<QPushButton>(window, "cancelButton")->click();
        QCOMPARE(window.result(), int(QDialog::Rejected));
        QVERIFY(columns.isEmpty());
    }
};

QTEST_MAIN(FormulaColumnWindowTest)
#include "FormulaColumnWindowTest.moc"
