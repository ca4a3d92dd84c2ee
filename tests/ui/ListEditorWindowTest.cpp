/*
 * Tests the window that edits one of the ledger's choice lists and the filler that loads those
 * lists into drop-downs. Each test builds its own Ledger, writes GB18030 list files into it and
 * opens the widget under test. Lists arrive asynchronously, so a test has to wait on the listRead
 * or settled signal before it checks items or saves. Results are then read back from three places:
 * the bytes of the list file, the rows of the log table and the messages recorded by the scripted
 * prompter.
 */
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "LoggedInLedger.h"
#include "ScriptedPrompter.h"
#include "core/records/ChoiceListFiles.h"
#include "core/startup/AppContext.h"
#include "core/startup/Startup.h"
#include "core/text/Gb18030.h"
#include "support/TempProgramDir.h"
#include "ui/common/ChoiceComboFiller.h"
#include "ui/records/ListEditorWindow.h"

namespace {

// This writeList takes raw bytes and hides the base class's writeList, so callers encode the text
// themselves, usually with toGb18030.
struct Ledger : LoggedInLedger {
    QString path(const QString& kind) const { return listPath(kind); }
    // List files here are written as exact bytes.
    void writeList(const QString& kind, const QByteArray& bytes) { writeListBytes(kind, bytes); }
    // A file that cannot be opened gives "<missing>" and not empty bytes, so a comparison with
    // QByteArray() passes only if the file exists and is empty.
    QByteArray fileBytes(const QString& kind) const {
        QFile file(path(kind));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // Joins name, nl and userid with bars, oldest row first. Saving 收支类别 as account 3 with nothing
    // in nl gives "编辑收支类别||3".
    QStringList logTextsWithAccount() {
        QStringList texts;
        RecordSet rs = context.logDb().query(
            QStringLiteral("select name, nl, userid from log_orlwen order by id"));
        while (rs.next()) {
            texts << rs.text("name") + u'|' + rs.text("nl") + u'|' + rs.text("userid");
        }
        return texts;
    }
};

// The editor reads its list on a worker: waits until the list is in the box (or refused).
void waitUntilRead(ListEditorWindow& editor) {
    // The spy counts only signals sent after it is made, so call this right after creating the
    // editor, before anything else runs the event loop. A failed QVERIFY leaves just this helper:
    // the test is marked as failed but its next lines still run.
    QSignalSpy read(&editor, &ListEditorWindow::listRead);
    QVERIFY(read.wait());
}

// An idle filler may have sent its signal already, and waiting for another would time out, so
// isBusy is asked first.
void waitUntilSettled(ChoiceComboFiller& filler) {
    QSignalSpy settled(&filler, &ChoiceComboFiller::settled);
    QVERIFY(!filler.isBusy() || settled.wait());
}

// Bytes of list files above the size limit.
QByteArray manyLines(qint64 size) {
    QByteArray bytes(size, 'a');
    // Puts a line break at every fifth byte, giving lines of four letters: a size of 12 becomes
    // "aaaa", "aaaa" and a last "aa" without a break.
    for (qint64 i = 4; i < size; i += 5) {
        bytes[i] = '\n';
    }
    return bytes;
}

QStringList items(const QComboBox& box) {
    QStringList list;
    for (int i = 0; i < box.count(); ++i) {
        list << box.itemText(i);
    }
    return list;
}

}  // namespace

class ListEditorWindowTest : public QObject {
    Q_OBJECT
private slots:
    void captionsAndStartingText();
    void savingCleansWritesLogsAndConfirms_data();
    void savingCleansWritesLogsAndConfirms();
    void unwritableFileStopsSilently();
    void nothingIsSavedBeforeTheListIsShown();
    void listOfOneLongLineIsShown();
    void oversizedListIsRefused_data();
    void oversizedListIsRefused();
    void fillingDropDowns();
};

void ListEditorWindowTest::captionsAndStartingText() {
    Ledger ledger;
    // Just this one list gets a file. The other three kinds show that a list without a file still
    // ends in listRead, with an empty box.
    ledger.writeList(QStringLiteral("收支账户"), toGb18030(QStringLiteral("现金\r\n银行卡")));
    for (const QString& kind : {QStringLiteral("收支类别"), QStringLiteral("收支账户"),
                                QStringLiteral("经手人"), QStringLiteral("备注")}) {
        ListEditorWindow w(ledger.context, ledger.prompter, kind);
        waitUntilRead(w);
        QCOMPARE(w.windowTitle(), kind + QStringLiteral("管理"));
        QCOMPARE(w.findChild<QLabel*>()->text(), QStringLiteral("一行一个") + kind + u'：');
        QCOMPARE(w.saveButton()->text(), QStringLiteral("保存"));
        // The file separates items with CRLF, while the box gives its text with a plain line feed.
        QCOMPARE(w.editBox()->toPlainText(),
                 kind == QStringLiteral("收支账户") ? QStringLiteral("现金\n银行卡") : QString());
    }
}

void ListEditorWindowTest::savingCleansWritesLogsAndConfirms_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("file");
    // The first 餐饮 keeps its place, the second is dropped, and no line break follows the last
    // item.
    QTest::newRow("repeats and an empty line") << "收支类别"
                                               << "餐饮\n交通\n餐饮\n"
                                               << toGb18030(QStringLiteral("餐饮\r\n交通"));
    // 工资 is contained in 工资奖金 but is not a repeat of it: only whole items count as equal.
    QTest::newRow("similar items stay")
        << "收支类别"
        << "工资奖金\n工资" << toGb18030(QStringLiteral("工资奖金\r\n工资"));
    QTest::newRow("tab removed") << "收支账户"
                                 << "加\t油" << toGb18030(QStringLiteral("加油"));
    // An empty box is saved as an empty file, which fileBytes tells apart from a missing one.
    QTest::newRow("empty box") << "经手人"
                               << "" << QByteArray();
    // Blanks at both ends of an item go, the full-width space U+3000 included, and so do the empty
    // lines between items.
    QTest::newRow("blank ends") << "备注"
                                << "\u3000 午餐\n\n\n晚餐  "
                                << toGb18030(QStringLiteral("午餐\r\n晚餐"));
}

void ListEditorWindowTest::savingCleansWritesLogsAndConfirms() {
    QFETCH(QString, kind);
    QFETCH(QString, typed);
    QFETCH(QByteArray, file);
    Ledger ledger;
    ledger.enableLog();
    ListEditorWindow w(ledger.context, ledger.prompter, kind);
    w.show();
    waitUntilRead(w);
    w.editBox()->setPlainText(typed);
    // No wait follows the click, so the file, the log row, the message and the closing all have to
    // be done when it returns.
    QTest::mouseClick(w.saveButton(), Qt::LeftButton);

    QCOMPARE(ledger.fileBytes(kind), file);
    // The box shows exactly what was written.
    QCOMPARE(toGb18030(w.editBox()->toPlainText().replace(u'\n', QStringLiteral("\r\n"))), file);
    QCOMPARE(ledger.logTextsWithAccount(),
             QStringList({QStringLiteral("编辑") + kind + QStringLiteral("||3")}));
    QCOMPARE(ledger.prompter.shown.size(), 1);
    QCOMPARE(ledger.prompter.shown[0].title, QStringLiteral("Orlwen提醒您："));
    QCOMPARE(ledger.prompter.shown[0].text,
             QStringLiteral("保存") + kind + QStringLiteral("成功！"));
    QCOMPARE(ledger.prompter.shown[0].buttons, QMessageBox::Ok);
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Accepted));
}

void ListEditorWindowTest::unwritableFileStopsSilently() {
    Ledger ledger;
    ledger.enableLog();
    // A folder at the list's path makes opening it as a file for writing fail.
    QVERIFY(QDir().mkpath(ledger.path(QStringLiteral("收支类别"))));  // a folder in the way
    ListEditorWindow w(ledger.context, ledger.prompter, QStringLiteral("收支类别"));
    w.show();
    waitUntilRead(w);
    w.editBox()->setPlainText(QStringLiteral("餐饮\n餐饮"));
    QTest::mouseClick(w.saveButton(), Qt::LeftButton);
    QVERIFY(ledger.prompter.shown.isEmpty());
    QVERIFY(ledger.logTextsWithAccount().isEmpty());
    // The window stays open after the failed write, so what was typed is not lost with it.
    QVERIFY(w.isVisible());
}

// Until the list is in the box, "保存" is off: a save then would replace the list with nothing.
void ListEditorWindowTest::nothingIsSavedBeforeTheListIsShown() {
    Ledger ledger;
    const QByteArray list = toGb18030(QStringLiteral("现金\r\n银行卡"));
    ledger.writeList(QStringLiteral("收支账户"), list);
    ListEditorWindow w(ledger.context, ledger.prompter, QStringLiteral("收支账户"));
    w.show();
    QVERIFY(!w.saveButton()->isEnabled());
    QVERIFY(w.editBox()->isReadOnly());
    // Called directly because the disabled button would swallow a click: saveList itself has to
    // refuse while the list is still being read.
    w.saveList();
    QCOMPARE(ledger.fileBytes(QStringLiteral("收支账户")), list);
    QVERIFY(ledger.prompter.shown.isEmpty());

    waitUntilRead(w);
    QCOMPARE(w.editBox()->toPlainText(), QStringLiteral("现金\n银行卡"));
    QVERIFY(w.saveButton()->isEnabled());
    QVERIFY(!w.editBox()->isReadOnly());
}

// A list at the size limit that is one line without a word boundary: wrapped at word
// boundaries it froze the window for minutes; it wraps anywhere instead. Lists with lines of a
// usual length wrap at word boundaries.
void ListEditorWindowTest::listOfOneLongLineIsShown() {
    Ledger ledger;
    const QString kind = QStringLiteral("备注");
    // Exactly the limit is still accepted; the refusal starts one byte above it. Each x is one
    // byte and one character, so the text size below equals the file size.
    ledger.writeList(kind, QByteArray(ChoiceListFiles::kMaxFileBytes, 'x'));
    ListEditorWindow w(ledger.context, ledger.prompter, kind);
    w.show();
    waitUntilRead(w);
    QCOMPARE(w.editBox()->toPlainText().size(), ChoiceListFiles::kMaxFileBytes);
    QCOMPARE(w.editBox()->wordWrapMode(), QTextOption::WrapAnywhere);
    QVERIFY(ledger.prompter.shown.isEmpty());

    ledger.writeList(kind, toGb18030(QStringLiteral("和同事一起吃午饭\r\nlunch with colleagues")));
    // A new editor is needed because the wrap mode is checked for the list it reads on opening. It
    // is never shown: reading does not depend on that.
    ListEditorWindow usual(ledger.context, ledger.prompter, kind);
    waitUntilRead(usual);
    QCOMPARE(usual.editBox()->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
}

void ListEditorWindowTest::oversizedListIsRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    // The two rows differ in shape: many short lines just over the limit, and a single line at
    // twice the limit. Size alone decides the refusal.
    QTest::newRow("one byte above 1 MB") << manyLines(ChoiceListFiles::kMaxFileBytes + 1);
    QTest::newRow("one line of 2 MB") << QByteArray(2 * ChoiceListFiles::kMaxFileBytes, 'x');
}

// A list file above the limit is neither shown nor written over: the editor says so and closes,
// a drop-down keeps its items.
void ListEditorWindowTest::oversizedListIsRefused() {
    QFETCH(QByteArray, bytes);
    Ledger ledger;
    ledger.enableLog();
    const QString kind = QStringLiteral("收支类别");
    ledger.writeList(kind, bytes);
    const QString refused = QStringLiteral("收支类别列表文件过大（超过1MB），无法读取！");

    ListEditorWindow w(ledger.context, ledger.prompter, kind);
    w.show();
    // listRead is sent for a refused list too, so the same wait serves here.
    waitUntilRead(w);
    QCOMPARE(ledger.prompter.shown.size(), 1);
    QCOMPARE(ledger.prompter.shown[0].title, QStringLiteral("Orlwen提醒您："));
    QCOMPARE(ledger.prompter.shown[0].text, refused);
    QCOMPARE(ledger.prompter.shown[0].buttons, QMessageBox::Ok);
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Rejected));
    QVERIFY(w.editBox()->toPlainText().isEmpty());
    // The box is empty after the refusal, so a save that went through would replace the user's
    // list with nothing. The byte comparison at the end of the test covers this.
    w.saveList();
    QVERIFY(ledger.logTextsWithAccount().isEmpty());

    QWidget window;
    ChoiceComboFiller filler(ledger.context, ledger.prompter, &window);
    QComboBox box;
    box.setEditable(true);
    box.addItem(QStringLiteral("旧项"));
    filler.fill(kind, &box, QStringLiteral("工资"), ChoiceComboFiller::Value::SetText);
    // A marker value: it would be replaced if the callback ran with a list. The lambda holds a
    // reference to it, so the filler has to settle before it goes out of scope.
    QStringList gridItems = {QStringLiteral("不变")};
    filler.fetchItems(kind, [&gridItems](const QStringList& list) { gridItems = list; });
    waitUntilSettled(filler);
    QCOMPARE(items(box), QStringList({"旧项"}));
    QCOMPARE(box.currentText(), QStringLiteral("工资"));
    QCOMPARE(gridItems, QStringList({"不变"}));
    // One message from the editor, one from fill and one from fetchItems: each refused request
    // reports on its own.
    QCOMPARE(ledger.prompter.shown.size(), 3);
    QCOMPARE(ledger.prompter.shown[1].text, refused);
    QCOMPARE(ledger.prompter.shown[2].text, refused);

    QCOMPARE(ledger.fileBytes(kind), bytes);
}

// The steps build on each other: both drop-downs keep their items from one step to the next, and
// the later checks rely on them.
void ListEditorWindowTest::fillingDropDowns() {
    Ledger ledger;
    ledger.writeList(QStringLiteral("收支类别"), toGb18030(QStringLiteral("餐饮\r\n\r\n交通")));
    QWidget window;
    ChoiceComboFiller filler(ledger.context, ledger.prompter, &window);

    QComboBox editable;
    editable.setEditable(true);
    editable.addItem(QStringLiteral("旧项"));
    filler.fill(QStringLiteral("收支类别"), &editable, QStringLiteral("工资"),
                ChoiceComboFiller::Value::SetText);
    QCOMPARE(editable.currentText(), QStringLiteral("工资"));  // at once, before the list
    waitUntilSettled(filler);
    // The empty line between the two items in the file does not become an item.
    QCOMPARE(items(editable), QStringList({"餐饮", "交通"}));
    QCOMPARE(editable.currentText(), QStringLiteral("工资"));  // need not be an item

    // Text typed while the list is read stays.
    filler.fill(QStringLiteral("收支类别"), &editable, QStringLiteral("工资"),
                ChoiceComboFiller::Value::SetText);
    // Set before the event loop runs again, so the list comes back after the typing and must not
    // put 工资 back.
    editable.setEditText(QStringLiteral("住宿"));
    waitUntilSettled(filler);
    QCOMPARE(editable.currentText(), QStringLiteral("住宿"));

    QComboBox phrases;
    filler.fill(QStringLiteral("收支类别"), &phrases, QStringLiteral("交通"),
                ChoiceComboFiller::Value::SelectItem);
    waitUntilSettled(filler);
    // The items are 餐饮 at 0 and 交通 at 1.
    QCOMPARE(phrases.currentIndex(), 1);
    // 交 is only the beginning of 交通, which is not enough to select it.
    filler.fill(QStringLiteral("收支类别"), &phrases, QStringLiteral("交"),
                ChoiceComboFiller::Value::SelectItem);
    waitUntilSettled(filler);
    QCOMPARE(phrases.currentIndex(), -1);  // nothing equal: nothing selected

    // An empty or missing list leaves the items the drop-down had.
    ledger.writeList(QStringLiteral("收支类别"), QByteArray());
    filler.fill(QStringLiteral("收支类别"), &editable, QStringLiteral("x"),
                ChoiceComboFiller::Value::SetText);
    // 经手人 has no file in this test, so this is the missing case and the fill above is the empty
    // one.
    filler.fill(QStringLiteral("经手人"), &phrases, QString(),
                ChoiceComboFiller::Value::SelectItem);
    waitUntilSettled(filler);
    QCOMPARE(items(editable), QStringList({"餐饮", "交通"}));
    QCOMPARE(items(phrases), QStringList({"餐饮", "交通"}));

    // Two fills of one drop-down on their way: the later one's list is what stays, also when
    // the earlier (a long list, slower to read) comes back last.
    ledger.writeList(QStringLiteral("收支类别"), manyLines(ChoiceListFiles::kMaxFileBytes));
    // The short list is asked for second. If the slow reply were allowed to win, the box would
    // hold "aaaa" items.
    ledger.writeList(QStringLiteral("收支账户"), toGb18030(QStringLiteral("现金\r\n银行卡")));
    filler.fill(QStringLiteral("收支类别"), &editable, QString(),
                ChoiceComboFiller::Value::SetText);
    filler.fill(QStringLiteral("收支账户"), &editable, QString(),
                ChoiceComboFiller::Value::SetText);
    // Both replies have to be in before the check; a late long list could otherwise still replace
    // the items unnoticed.
    waitUntilSettled(filler);
    QCOMPARE(items(editable), QStringList({"现金", "银行卡"}));
}

// Runs every private slot as a test, except that a slot ending in _data only supplies the rows for
// the one it is named after.
QTEST_MAIN(ListEditorWindowTest)
#include "ListEditorWindowTest.moc"
