#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include "LoggedInLedger.h"
#include "ScriptedPrompter.h"
#include "core/startup/AppContext.h"
#include "core/startup/Startup.h"
#include "core/text/Gb18030.h"
#include "support/TempProgramDir.h"
#include "ui/records/ListChoices.h"
#include "ui/records/ListEditorWindow.h"

namespace {

struct Ledger : LoggedInLedger {
    QString path(const QString& kind) const { return listPath(kind); }
    // List files here are written as exact bytes.
    void writeList(const QString& kind, const QByteArray& bytes) { writeListBytes(kind, bytes); }
    QByteArray fileBytes(const QString& kind) const {
        QFile file(path(kind));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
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
    void fillingDropDowns();
};

void ListEditorWindowTest::captionsAndStartingText() {
    Ledger ledger;
    ledger.writeList(QStringLiteral("收支账户"), toGb18030(QStringLiteral("现金\r\n银行卡")));
    for (const QString& kind : {QStringLiteral("收支类别"), QStringLiteral("收支账户"),
                                QStringLiteral("经手人"), QStringLiteral("备注")}) {
        ListEditorWindow w(ledger.context, ledger.prompter, kind);
        QCOMPARE(w.windowTitle(), kind + QStringLiteral("管理"));
        QCOMPARE(w.findChild<QLabel*>()->text(), QStringLiteral("一行一个") + kind + u'：');
        QCOMPARE(w.saveButton()->text(), QStringLiteral("保存"));
        QCOMPARE(w.editBox()->toPlainText(),
                 kind == QStringLiteral("收支账户") ? QStringLiteral("现金\n银行卡") : QString());
    }
}

void ListEditorWindowTest::savingCleansWritesLogsAndConfirms_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("repeats and an empty line") << "收支类别"
                                               << "餐饮\n交通\n餐饮\n"
                                               << toGb18030(QStringLiteral("餐饮\r\n交通"));
    QTest::newRow("similar items stay")
        << "收支类别"
        << "工资奖金\n工资" << toGb18030(QStringLiteral("工资奖金\r\n工资"));
    QTest::newRow("tab removed") << "收支账户"
                                 << "加\t油" << toGb18030(QStringLiteral("加油"));
    QTest::newRow("empty box") << "经手人"
                               << "" << QByteArray();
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
    w.editBox()->setPlainText(typed);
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
    QVERIFY(QDir().mkpath(ledger.path(QStringLiteral("收支类别"))));  // a folder in the way
    ListEditorWindow w(ledger.context, ledger.prompter, QStringLiteral("收支类别"));
    w.show();
    w.editBox()->setPlainText(QStringLiteral("餐饮\n餐饮"));
    QTest::mouseClick(w.saveButton(), Qt::LeftButton);
    QVERIFY(ledger.prompter.shown.isEmpty());
    QVERIFY(ledger.logTextsWithAccount().isEmpty());
    QVERIFY(w.isVisible());
}

void ListEditorWindowTest::fillingDropDowns() {
    Ledger ledger;
    ledger.writeList(QStringLiteral("收支类别"), toGb18030(QStringLiteral("餐饮\r\n\r\n交通")));

    QComboBox editable;
    editable.setEditable(true);
    editable.addItem(QStringLiteral("旧项"));
    fillListChoices(ledger.context, QStringLiteral("收支类别"), &editable, QStringLiteral("工资"),
                    ChoiceValue::SetText);
    QCOMPARE(items(editable), QStringList({"餐饮", "交通"}));
    QCOMPARE(editable.currentText(), QStringLiteral("工资"));  // need not be an item

    QComboBox phrases;
    fillListChoices(ledger.context, QStringLiteral("收支类别"), &phrases, QStringLiteral("交通"),
                    ChoiceValue::SelectItem);
    QCOMPARE(phrases.currentIndex(), 1);
    fillListChoices(ledger.context, QStringLiteral("收支类别"), &phrases, QStringLiteral("交"),
                    ChoiceValue::SelectItem);
    QCOMPARE(phrases.currentIndex(), -1);  // nothing equal: nothing selected

    // An empty or missing list leaves the items the drop-down had.
    ledger.writeList(QStringLiteral("收支类别"), QByteArray());
    fillListChoices(ledger.context, QStringLiteral("收支类别"), &editable, QStringLiteral("x"),
                    ChoiceValue::SetText);
    QCOMPARE(items(editable), QStringList({"餐饮", "交通"}));
    fillListChoices(ledger.context, QStringLiteral("经手人"), &phrases, QString(),
                    ChoiceValue::SelectItem);
    QCOMPARE(items(phrases), QStringList({"餐饮", "交通"}));
}

QTEST_MAIN(ListEditorWindowTest)
#include "ListEditorWindowTest.moc"
