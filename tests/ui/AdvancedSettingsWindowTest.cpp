#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

#include "GateAnswer.h"
#include "LoggedInLedger.h"
#include "TypeText.h"
#include "core/recordlist/RecordListController.h"
#include "core/recordlist/RecordListModel.h"
#include "core/store/Database.h"
#include "core/store/LedgerSettings.h"
#include "core/text/Gb18030.h"
#include "support/FileBytes.h"
#include "ui/accounts/LedgerInfoWindow.h"
#include "ui/common/ProgramLocale.h"
#include "ui/mainwin/MainWindow.h"
#include "ui/settings/AdvancedSettingsWindow.h"
#include "ui/settings/ColorPickWindow.h"
#include "ui/settings/SuperManagementWindow.h"

namespace {

// Account 3 "家庭" logged in, "now" fixed at 2024-05-20 10:00:00, and set.ini missing.
struct Ledger : LoggedInLedger {
    Ledger() {
        context.now = [] { return QDateTime(QDate(2024, 5, 20), QTime(10, 0)); };
    }

    // The file name is appended with no separator, so this relies on dataDir() ending in one.
    QString settingsPath() const { return dir.dataDir() + QStringLiteral("set.ini"); }
    // Raw bytes, so that tests can check the encoding and line ends as well as the values.
    QByteArray settingsBytes() const { return readFileBytes(settingsPath()); }
    // The "?" fallback tells a missing key from an empty one: a key that is present with no value
    // gives an empty string.
    QString setting(const char* key) const {
        return context.settingsStore().readSetting(QString::fromUtf8(key), QStringLiteral("?"));
    }

    // Adds one cash expense for account 3, the account that is logged in; time and expense fill
    // the two placeholders in that order. A failed QVERIFY here records the failure but returns
    // from this helper alone, not from the test that called it.
    void addRecord(const char* time, double expense) {
        QVERIFY(context.ledgerDb().execute(
            QStringLiteral("insert into main_brov (addtime, lb, q1, q2, fl, ljr, userid) "
                           "values (?, '餐饮', 0, ?, '现金', '小王', 3)"),
            {QString::fromLatin1(time), expense}));
    }

    // The main window of a new login, shown, after its first load and after-load step.
    std::unique_ptr<MainWindow> login() {
        auto window = std::make_unique<MainWindow>(context, prompter);
        window->show();
        // The first load finishes through the event loop, which qWaitFor keeps running. On a
        // timeout the window is still returned, after a warning, and the caller's own checks
        // decide the result.
        if (!QTest::qWaitFor([&] { return window->controller().isIdle(); })) {
            qWarning("first load did not end");
        }
        return window;
    }
};

// The window's controls.
struct Form {
    // Keeps a reference, so a Form must not be used after its window is gone.
    explicit Form(AdvancedSettingsWindow& window) : w(window) {}

    // Gives null when no button has that object name. The search is by the base class, so the
    // concrete button type does not matter.
    QAbstractButton* radio(const char* name) const {
        return w.findChild<QAbstractButton*>(QString::fromLatin1(name));
    }
    // The ticked button of each group, by object name.
    QString ticked(const char* prefix, int count) const {
        // Names of all ticked buttons are joined, so comparing with a single name also proves that
        // exactly one is ticked. For example, ticked("close", 3) looks at close0, close1 and
        // close2 and gives "close2" when just the last is ticked. The buttons must exist for the
        // whole count, because the lookup is dereferenced unchecked.
        QString names;
        for (int i = 0; i < count; ++i) {
            const QString name = QString::fromLatin1(prefix) + QString::number(i);
            if (w.findChild<QAbstractButton*>(name)->isChecked()) {
                names += name;
            }
        }
        return names;
    }
    QComboBox* rows() const { return w.findChild<QComboBox*>(QStringLiteral("tableRows")); }
    QCheckBox* backup() const { return w.findChild<QCheckBox*>(QStringLiteral("backupCheck")); }
    QPushButton* button(const char* name) const {
        return w.findChild<QPushButton*>(QString::fromLatin1(name));
    }
    QLineEdit* backupDir() const { return w.findChild<QLineEdit*>(QStringLiteral("backupDir")); }
    QLineEdit* keptBackups() const {
        return w.findChild<QLineEdit*>(QStringLiteral("keptBackups"));
    }
    QComboBox* colourMode() const { return w.findChild<QComboBox*>(QStringLiteral("colourMode")); }
    // A real mouse click, so that saving takes the same path as it does for a user.
    void save() const { QTest::mouseClick(button("saveSettings"), Qt::LeftButton); }

    AdvancedSettingsWindow& w;
};

// The colour a button is drawn in a few pixels inside its border, and whether some pixel of it
// is drawn in the text colour.
QColor fillOf(QWidget* button) {
    const QImage image = button->grab().toImage();
    // The image is in device pixels, so the offset is scaled: 4 becomes 8 on a screen with a ratio
    // of 2. The point lies near the corner, away from the centred text.
    return image.pixelColor(4 * image.devicePixelRatio(), 4 * image.devicePixelRatio());
}
bool showsColour(QWidget* button, const QColor& colour) {
    const QImage image = button->grab().toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The match is exact. Smoothed edges of the letters are blends of text and fill colour
            // and do not count, so at least one pixel has to be in the pure text colour.
            if (image.pixelColor(x, y) == colour) {
                return true;
            }
        }
    }
    return false;
}

// Runs work on the modal window that the next call opens, once it is up.
void onNextModal(std::function<void(QWidget*)> work) {
    // The call that opens a modal window blocks in an event loop of its own, so the work is posted
    // first and runs from inside that loop. Call this before the click or trigger. The work has to
    // close the window, or the opening call does not return; whatever it captures by reference has
    // to live until then.
    QTimer::singleShot(0, [work] {
        QWidget* modal = nullptr;
        // The timer may fire before the window is up, so this keeps polling. If none appears in
        // time the work is skipped, which is why callers set a flag in it and check the flag
        // afterwards.
        if (QTest::qWaitFor(
                [&] { return (modal = QApplication::activeModalWidget()) != nullptr; })) {
            work(modal);
        }
    });
}

}  // namespace

class AdvancedSettingsWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useProgramLocale(); }

    // Every radio group shows the value in memory, unknown values tick the group's fallback;
    // 备份位置 comes from set.ini (default <program dir>/data_bak); "选择" follows the tick.
    void opensFromMemory() {
        Ledger ledger;
        // A reference to the live settings: the assignments below change what the next window
        // shows without going through set.ini.
        LedgerSettings& memory = ledger.context.settings();
        {
            // This window lives in its own block, so it is gone before memory is changed for the
            // second one.
            AdvancedSettingsWindow window(ledger.context, ledger.prompter);
            const Form form(window);
            QCOMPARE(window.windowTitle(), QStringLiteral("Orlwen记账本 - 高级设置"));
            // The numbers in the names count from 0, so "load1" is the second option and stands
            // for the value "b".
            QCOMPARE(form.ticked("load", 5) + form.ticked("reload", 5),
                     QStringLiteral("load1reload1"));
            QCOMPARE(form.ticked("close", 3), QStringLiteral("close2"));
            QCOMPARE(form.ticked("print", 2) + form.ticked("time", 3),
                     QStringLiteral("print0time0"));
            QCOMPARE(form.rows()->currentText(), QStringLiteral("50"));
            QVERIFY(form.backup()->isChecked());
            QVERIFY(form.button("chooseBackupFolder")->isEnabled());
            QCOMPARE(form.backupDir()->text(), ledger.dir.path() + QStringLiteral("/data_bak"));
            QCOMPARE(form.colourMode()->currentText(), QStringLiteral("不着色"));
            QVERIFY(form.button("ledgerInfoButton")->isEnabled());
            QVERIFY(form.button("superManagementButton")->isEnabled());
            QVERIFY(window.width() >= 332 && window.height() >= 544);
        }
        // Letters map to positions: "d" is the fourth option, load3. "zz" and "x" match no option
        // and show the fallbacks, reload4 and print1.
        memory.loadMode = QStringLiteral("d");
        memory.loadModeAfterAdding = QStringLiteral("zz");
        memory.closeMode = QStringLiteral("b");
        memory.backupOnClose = QStringLiteral("否");
        memory.printMode = QStringLiteral("x");
        memory.timeMode = QStringLiteral("b");
        memory.tableRows = 300;
        memory.colourMode = 4;
        // The folder is written to the store because the window takes it from there, while the
        // other values above are taken from memory.
        QVERIFY(ledger.context.settingsStore().writeSetting(QStringLiteral("备份位置"),
                                                            QStringLiteral("/备份/家庭")));
        AdvancedSettingsWindow window(ledger.context, ledger.prompter);
        const Form form(window);
        QCOMPARE(form.ticked("load", 5) + form.ticked("reload", 5), QStringLiteral("load3reload4"));
        QCOMPARE(form.ticked("close", 3), QStringLiteral("close1"));
        QCOMPARE(form.ticked("print", 2) + form.ticked("time", 3), QStringLiteral("print1time1"));
        QCOMPARE(form.rows()->currentText(), QStringLiteral("300"));
        QVERIFY(!form.backup()->isChecked());
        QVERIFY(!form.button("chooseBackupFolder")->isEnabled());
        QCOMPARE(form.backupDir()->text(), QStringLiteral("/备份/家庭"));
        QCOMPARE(form.colourMode()->currentText(), QStringLiteral("收入着色"));
        // The tick was off, so this click sets it, and the button has to follow without the window
        // being reopened.
        form.backup()->click();
        QVERIFY(form.button("chooseBackupFolder")->isEnabled());
    }

    // "保留最近 N 份备份" beside "自动备份数据": empty at first (every backup kept), enabled with
    // the tick, takes only 1 to 999, saved to set.ini and shown again; the window holds the new
    // row without cutting any control.
    void keptBackupsSetAndSaved() {
        Ledger ledger;
        {
            AdvancedSettingsWindow window(ledger.context, ledger.prompter);
            // The window must be shown and laid out before the geometry checks below, since
            // isVisible() and the sizes mean little until then.
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            const Form form(window);
            QLineEdit* kept = form.keptBackups();
            QVERIFY(kept != nullptr);
            QCOMPARE(kept->text(), QString());
            QCOMPARE(window.findChild<QLabel*>(QStringLiteral("keptBackupsLabel"))->text(),
                     QStringLiteral("保留最近"));
            QCOMPARE(window.findChild<QLabel*>(QStringLiteral("keptBackupsUnit"))->text(),
                     QStringLiteral("份备份（留空则全部保留）"));
            QVERIFY(kept->isEnabled());
            form.backup()->click();
            QVERIFY(!kept->isEnabled());
            form.backup()->click();
            QVERIFY(kept->isEnabled());
            // Every control of the window lies inside it with its full size hint.
            for (QWidget* child : window.findChildren<QWidget*>()) {
                // Widgets that are windows themselves have no place in this layout, and those
                // without a valid size hint give nothing to measure against.
                if (child->isVisible() && child->isWindow() == false &&
                    child->sizeHint().isValid()) {
                    // A nested control's position is relative to its own parent, so it is mapped
                    // to the window before being compared with the window's rectangle.
                    const QRect inWindow(child->mapTo(&window, QPoint(0, 0)), child->size());
                    QVERIFY2(window.rect().contains(inWindow), qPrintable(child->objectName()));
                    // (A drop-down's own edit line is sized by the drop-down.)
                    if (qobject_cast<QComboBox*>(child->parentWidget()) != nullptr) {
                        continue;
                    }
                    QVERIFY2(child->height() >= child->minimumSizeHint().height(),
                             qPrintable(child->objectName()));
                }
            }
            kept->setFocus();
            // Keys go in one at a time, so the field's limits act as they do for a user; setText
            // would bypass a validator. After "123" a further digit would exceed 999 and is
            // refused, as is the letter.
            QTest::keyClicks(kept, QStringLiteral("12345x"));
            QCOMPARE(kept->text(), QStringLiteral("123"));
            kept->clear();
            QTest::keyClicks(kept, QStringLiteral("7"));
            form.save();
            QCOMPARE(window.result(), int(QDialog::Accepted));
        }
        QCOMPARE(ledger.setting("保留备份份数"), QStringLiteral("7"));
        {
            AdvancedSettingsWindow window(ledger.context, ledger.prompter);
            const Form form(window);
            // A new window is built to prove that the value comes back from what was saved, not
            // from the old control.
            QCOMPARE(form.keptBackups()->text(), QStringLiteral("7"));
            form.keptBackups()->clear();
            form.save();
        }
        // An empty result, not "?", shows that clearing the field writes the key with no value
        // instead of leaving it out.
        QCOMPARE(ledger.setting("保留备份份数"), QString());
        QVERIFY(ledger.prompter.shown.isEmpty());
    }

    // 修改历史保留天数: 180 when set.ini has none, typed as a number of days, shown again.
    void historyDaysSetAndSaved() {
        Ledger ledger;
        {
            AdvancedSettingsWindow window(ledger.context, ledger.prompter);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            const Form form(window);
            auto* days = window.findChild<QLineEdit*>(QStringLiteral("historyDays"));
            QVERIFY(days != nullptr);
            QCOMPARE(days->text(), QStringLiteral("180"));
            const QRect inWindow(days->mapTo(&window, QPoint(0, 0)), days->size());
            QVERIFY(window.rect().contains(inWindow));
            days->clear();
            days->setFocus();
            QTest::keyClicks(days, QStringLiteral("90x"));
            QCOMPARE(days->text(), QStringLiteral("90"));
            form.save();
        }
        QCOMPARE(ledger.setting("修改历史保留天数"), QStringLiteral("90"));
        AdvancedSettingsWindow window(ledger.context, ledger.prompter);
        QCOMPARE(window.findChild<QLineEdit*>(QStringLiteral("historyDays"))->text(),
                 QStringLiteral("90"));
    }

    // With 关闭方式 empty "提示选择项" is ticked, and saving without changes writes it back
    // empty (present, not missing), with the other keys as they were.
    void emptyCloseModeIsWrittenBackEmpty() {
        Ledger ledger;
        ledger.enableLog();
        QVERIFY(ledger.context.settingsStore().writeSetting(QStringLiteral("关闭方式"), QString()));
        // The window shows the settings in memory, so the value just written has to be read back
        // into them before the window is built.
        ledger.context.settings() = LedgerSettings::read(ledger.context.settingsStore());
        AdvancedSettingsWindow window(ledger.context, ledger.prompter);
        const Form form(window);
        QVERIFY(form.radio("close2")->isChecked());
        form.save();
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QVERIFY(ledger.prompter.shown.isEmpty());
        // The line ends on both sides pin down a whole line: the key and its equals sign with
        // nothing after them.
        QVERIFY(ledger.settingsBytes().contains(
            "\r\n\xb9\xd8\xb1\xd5\xb7\xbd\xca\xbd=\r\n"));  // "关闭方式=" in GBK
        QCOMPARE(ledger.setting("关闭方式"), QString());
        // set.ini held just the one key before the save, so these two were written from memory
        // along with it.
        QCOMPARE(ledger.setting("加载方式"), QStringLiteral("b"));
        QCOMPARE(ledger.setting("是否备份"), QStringLiteral("是"));
        QCOMPARE(ledger.logTexts(), QStringList{QStringLiteral("修改设置|修改高级设置")});
    }

    // Typed rows: not a number or not above zero saves 50 without a word; above 20000 is told
    // and saves 20000. The file holds the value in GBK bytes.
    void rowsTextIsCorrected_data() {
        // Columns are the text typed, the number expected in memory and file, and whether a
        // message is expected.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("saved");
        QTest::addColumn<bool>("told");
        QTest::newRow("zero") << "0" << 50 << false;
        QTest::newRow("negative") << "-5" << 50 << false;
        QTest::newRow("letters") << "abc" << 50 << false;
        QTest::newRow("chosen") << "30" << 30 << false;
        QTest::newRow("any number") << "77" << 77 << false;
        QTest::newRow("above the most") << "25000" << 20000 << true;
    }
    void rowsTextIsCorrected() {
        QFETCH(QString, typed);
        QFETCH(int, saved);
        QFETCH(bool, told);
        Ledger ledger;
        AdvancedSettingsWindow window(ledger.context, ledger.prompter);
        window.show();
        const Form form(window);
        // Selecting the present text makes the typing replace it; otherwise the new characters
        // would be mixed with the old number.
        form.rows()->lineEdit()->selectAll();
        typeText(form.rows()->lineEdit(), typed);
        form.save();
        QCOMPARE(ledger.context.settings().tableRows, saved);
        // The closing line end keeps a longer number from passing: a search for 50 would otherwise
        // also match 500.
        QVERIFY(ledger.settingsBytes().contains(
            "\r\n\xb1\xed\xb8\xf1\xd0\xd0\xca\xfd=" + QByteArray::number(saved) + "\r\n"));
        QCOMPARE(ledger.prompter.shown.size(), told ? 1 : 0);
        if (told) {
            QCOMPARE(ledger.prompter.shown.first().title, QStringLiteral("Orlwen提醒您："));
            QCOMPARE(ledger.prompter.shown.first().text,
                     QStringLiteral("表格行数上限为20000行！系统将自动帮您设置为20000行。"));
        }
    }

    // "隔行着色" with no colours chosen: both buttons show white text on red, memory takes
    // those colours, and saving writes 16777215 and 255. "不着色" shows black on white.
    void everyOtherRowPaintsUnsetColoursWhiteOnRed() {
        Ledger ledger;
        AdvancedSettingsWindow window(ledger.context, ledger.prompter);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const Form form(window);
        for (const char* name : {"textColourButton", "backColourButton"}) {
            QCOMPARE(fillOf(form.button(name)), QColor(Qt::white));
            QVERIFY(showsColour(form.button(name), Qt::black));
        }
        // -1 marks a colour that has not been chosen. Opening the window leaves it so; choosing
        // the mode below is what fills it in.
        QCOMPARE(ledger.context.settings().foreColor, -1);
        form.colourMode()->setCurrentIndex(1);
        for (const char* name : {"textColourButton", "backColourButton"}) {
            QCOMPARE(fillOf(form.button(name)), QColor(Qt::red));
            QVERIFY(showsColour(form.button(name), Qt::white));
        }
        // Colours are stored with red in the lowest byte and blue in the highest. 16777215 is
        // 0xFFFFFF, white, and 255 is 0x0000FF, which in this order is pure red. Both are in
        // memory before anything is saved.
        QCOMPARE(ledger.context.settings().foreColor, 16777215);
        QCOMPARE(ledger.context.settings().backColor, 255);
        form.save();
        QCOMPARE(ledger.setting("前景色"), QStringLiteral("16777215"));
        QCOMPARE(ledger.setting("背景色"), QStringLiteral("255"));
        QCOMPARE(ledger.setting("着色方式"), QStringLiteral("1"));
    }

    // "选择": the folder chooser with its title, starting at the box's folder; the choice is
    // trimmed; an empty or blank choice leaves the box alone.
    void backupFolderChooser() {
        Ledger ledger;
        AdvancedSettingsWindow window(ledger.context, ledger.prompter);
        const Form form(window);
        const QString start = form.backupDir()->text();
        ledger.prompter.queueFolder(QStringLiteral("  /数据/备份 "));
        ledger.prompter.queueFolder(QString());
        ledger.prompter.queueFolder(QStringLiteral("   "));
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(form.button("chooseBackupFolder"), Qt::LeftButton);
        }
        const auto asked = ledger.prompter.askedFor(ScriptedPrompter::Dialog::Folder);
        QCOMPARE(asked.size(), 3);
        QCOMPARE(asked.at(0).title, QStringLiteral("Orlwen记账本 - 自动备份保存位置"));
        QCOMPARE(asked.at(0).start, start);
        QCOMPARE(asked.at(1).start, QStringLiteral("/数据/备份"));
        QCOMPARE(form.backupDir()->text(), QStringLiteral("/数据/备份"));
        form.save();
        QCOMPARE(ledger.setting("备份位置"), QStringLiteral("/数据/备份"));
    }

    // A colour picked is in memory at once and repaints the buttons; closing the window without
    // saving keeps it for the main list's next highlighting, and set.ini is not touched.
    void pickedColourIsInForceBeforeSaving() {
        Ledger ledger;
        // Written before the login, because the login is what brings set.ini into memory.
        ledger.context.settingsStore().writeSetting(QStringLiteral("加载方式"),
                                                    QStringLiteral("a"));
        ledger.context.settingsStore().writeSetting(QStringLiteral("着色方式"),
                                                    QStringLiteral("1"));
        ledger.addRecord("2024-05-01 08:30:00", 5);
        auto main = ledger.login();
        // Taken after the login, so that the comparison further down covers just what the settings
        // window does.
        const QByteArray before = ledger.settingsBytes();
        {
            AdvancedSettingsWindow window(ledger.context, ledger.prompter, main.get());
            window.show();
            const Form form(window);
            QTest::mouseClick(form.button("backColourButton"), Qt::LeftButton);
            // The picker does not block, so the click has already returned and the test can work
            // on it directly, without onNextModal.
            ColorPickWindow* picker = window.colourPicker();
            QVERIFY(picker != nullptr && picker->isVisible());
            QCOMPARE(picker->windowTitle(), QStringLiteral("选择颜色"));
            QCOMPARE(picker->colour(), QColor(Qt::red));  // the unset background, filled
            picker->setColour(QColor(0x20, 0x40, 0xC0));
            QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("colourOk")),
                              Qt::LeftButton);
            QVERIFY(!picker->isVisible());
            // The picked red 0x20, green 0x40 and blue 0xC0 are stored with blue on top: 0xC0 *
            // 65536 + 0x40 * 256 + 0x20 = 0xC04020.
            QCOMPARE(ledger.context.settings().backColor, 0xC04020);
            // The text colour button is drawn on the chosen background too, so picking the
            // background has to repaint both buttons.
            QCOMPARE(fillOf(form.button("textColourButton")), QColor(0x20, 0x40, 0xC0));
            // "取消" changes nothing.
            QTest::mouseClick(form.button("textColourButton"), Qt::LeftButton);
            // The same picker now starts from the text colour, white, and not from the blue picked
            // last.
            QCOMPARE(picker->colour(), QColor(Qt::white));
            picker->setColour(QColor(Qt::black));
            QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("colourCancel")),
                              Qt::LeftButton);
            QCOMPARE(ledger.context.settings().foreColor, 16777215);
            window.reject();
        }
        QCOMPARE(ledger.settingsBytes(), before);
        // The spy has to exist before load() is called, or a signal sent early would be missed.
        QSignalSpy finished(&main->controller(), &RecordListController::finished);
        main->controller().load();
        QVERIFY(finished.wait(5000));
        const RecordListModel& model = main->controller().model();
        // The role gives alpha, red, green, blue from the top byte down, so the stored 0xC04020
        // appears here as 0xFF2040C0.
        QCOMPARE(model.index(0, 3).data(RecordListModel::RowBackgroundRole).toUInt(), 0xFF2040C0u);
    }

    // A double click on the folder box opens that folder with the desktop's application.
    // "其他颜色…" asks the colour dialog "选择颜色" with the colour shown before: a cancelled
    // dialog keeps that colour, a chosen one is shown.
    void folderBoxOpensAndOtherColourAsks() {
        Ledger ledger;
        AdvancedSettingsWindow window(ledger.context, ledger.prompter);
        window.show();
        const Form form(window);
        form.backupDir()->setText(ledger.dir.path());
        QTest::mouseDClick(form.backupDir(), Qt::LeftButton);
        QCOMPARE(ledger.prompter.opened, QStringList{ledger.dir.path()});

        QTest::mouseClick(form.button("backColourButton"), Qt::LeftButton);
        ColorPickWindow* picker = window.colourPicker();
        QVERIFY(picker != nullptr);
        auto* combo = picker->findChild<QComboBox*>(QStringLiteral("colourPicker"));
        QVERIFY(combo != nullptr);
        const int other = combo->count() - 1;
        QCOMPARE(combo->itemText(other), QStringLiteral("其他颜色…"));
        const QColor before = picker->colour();
        ledger.prompter.queueColour(std::nullopt);
        ledger.prompter.queueColour(QColor(1, 2, 3));
        for (int i = 0; i < 2; ++i) {
            combo->setCurrentIndex(other);
            emit combo->activated(other);
            QCOMPARE(picker->colour(), i == 0 ? before : QColor(1, 2, 3));
        }
        const QList<ScriptedPrompter::Asked>& asked = ledger.prompter.asked;
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[0].dialog, ScriptedPrompter::Dialog::Colour);
        QCOMPARE(asked[0].title, QStringLiteral("选择颜色"));
        QCOMPARE(asked[0].colour, before);
    }

    // "高级设置" in the open main window: time mode "b" and highlighting reach the list at
    // once, without a new login.
    void savingReachesTheOpenList() {
        Ledger ledger;
        ledger.context.settingsStore().writeSetting(QStringLiteral("加载方式"),
                                                    QStringLiteral("a"));
        // Two records are needed: the list puts the newer one in row 0, so the record of 1 May is
        // looked for in row 1, and highlighting should colour one row of the two.
        ledger.addRecord("2024-05-01 08:30:00", 5);
        ledger.addRecord("2024-05-02 08:30:00", 6);
        auto main = ledger.login();
        const RecordListModel& model = main->controller().model();
        QCOMPARE(model.text(1, 2), QStringLiteral("2024-05-01 08:30:00"));
        QCOMPARE(model.index(0, 3).data(RecordListModel::RowBackgroundRole).toUInt(), 0xFFFFFFFFu);

        QAction* tool = main->findChild<QAction*>(QStringLiteral("settingsTool"));
        QVERIFY(tool->isEnabled());
        // Set as the last step of the queued work. A QVERIFY that fails inside the lambda leaves
        // the lambda alone, so this flag shows that the work ran to its end.
        bool saved = false;
        onNextModal([&](QWidget* modal) {
            auto* window = qobject_cast<AdvancedSettingsWindow*>(modal);
            QVERIFY(window != nullptr);
            const Form form(*window);
            form.radio("time1")->click();
            form.colourMode()->setCurrentIndex(1);
            form.save();
            saved = true;
        });
        // Created before the trigger, because the reload that the save starts may finish at any
        // time after it.
        QSignalSpy finished(&main->controller(), &RecordListController::finished);
        tool->trigger();
        QVERIFY(saved);
        // Checked before waiting for the load: the new time format applies to rows already in the
        // list, while the colours below are checked once the load has finished.
        QCOMPARE(model.text(1, 2), QStringLiteral("2024-05-01 星期三"));
        QVERIFY(finished.wait(5000));
        // Row 0 turns opaque red with white text and row 1 keeps its white background, as expected
        // when every other row is coloured.
        QCOMPARE(model.index(0, 3).data(RecordListModel::RowBackgroundRole).toUInt(), 0xFFFF0000u);
        QCOMPARE(model.index(0, 3).data(RecordListModel::RowForegroundRole).toUInt(), 0xFFFFFFFFu);
        QCOMPARE(model.index(1, 3).data(RecordListModel::RowBackgroundRole).toUInt(), 0xFFFFFFFFu);
    }

    // The everyday options reach the account's snapshot with the next super-management save,
    // which copies the whole set.ini; this window's save alone leaves the snapshot as it was.
    // Then, with set.ini lost, a new login brings the options back.
    void savedOptionsSurviveLosingSetIni() {
        Ledger ledger;
        // Reads the stored copy of set.ini for account 3; "(none)" stands for no row at all, which
        // differs from a row with empty text.
        const auto snapshot = [&ledger] {
            RecordSet rs = ledger.context.ledgerDb().query(
                QStringLiteral("select nl from orlwen_set where name = 'brov_set' and userid = 3"));
            return rs.next() ? rs.text(QStringLiteral("nl")) : QStringLiteral("(none)");
        };
        {
            AdvancedSettingsWindow window(ledger.context, ledger.prompter);
            const Form form(window);
            // Every option is moved off its opening value, so that defaults coming back after the
            // loss could not pass for restored ones.
            form.radio("load0")->click();
            form.radio("reload3")->click();
            form.radio("close0")->click();
            form.radio("print1")->click();
            form.radio("time2")->click();
            form.backup()->click();
            form.rows()->setEditText(QStringLiteral("100"));
            form.colourMode()->setCurrentIndex(3);
            form.save();
        }
        QCOMPARE(snapshot(), QStringLiteral("(none)"));
        {
            // The window deletes itself when the save closes it.
            auto* super = new SuperManagementWindow(ledger.context, ledger.prompter);
            super->show();
            QTest::mouseClick(super->findChild<QPushButton*>(QStringLiteral("saveButton")),
                              Qt::LeftButton);
        }
        // The snapshot is text and the file is GB18030 bytes, so the bytes are decoded before the
        // two are compared.
        QCOMPARE(snapshot(), fromGb18030(ledger.settingsBytes()));
        // The file and the settings in memory are both dropped, which leaves the database as the
        // source for the login below.
        QVERIFY(QFile::remove(ledger.settingsPath()));
        ledger.context.settings() = LedgerSettings();
        auto main = ledger.login();
        const LedgerSettings& s = ledger.context.settings();
        QCOMPARE(s.loadMode, QStringLiteral("a"));
        QCOMPARE(s.loadModeAfterAdding, QStringLiteral("dd"));
        QCOMPARE(s.closeMode, QStringLiteral("a"));
        QCOMPARE(s.printMode, QStringLiteral("b"));
        QCOMPARE(s.timeMode, QStringLiteral("c"));
        QCOMPARE(s.backupOnClose, QStringLiteral("否"));
        QCOMPARE(s.tableRows, 100);
        QCOMPARE(s.colourMode, 3);
        // No colour was picked: choosing a colouring mode filled in white on red, and those values
        // were saved and restored like the rest.
        QCOMPARE(s.foreColor, 16777215);
        QCOMPARE(s.backColor, 255);
        AdvancedSettingsWindow again(ledger.context, ledger.prompter);
        const Form form(again);
        QCOMPARE(form.ticked("load", 5) + form.ticked("reload", 5) + form.ticked("close", 3) +
                     form.ticked("print", 2) + form.ticked("time", 3),
                 QStringLiteral("load0reload3close0print1time2"));
    }

    // set.ini cannot be written: one message, the window closes, memory has the new values.
    void unwritableSetIniIsToldOnce() {
        Ledger ledger;
        // A directory is created under the file's own name, so opening set.ini for writing fails
        // whatever rights the user running the test has.
        QVERIFY(QDir().mkpath(ledger.settingsPath()));
        AdvancedSettingsWindow window(ledger.context, ledger.prompter);
        const Form form(window);
        form.radio("time2")->click();
        form.save();
        // The window is accepted although the write failed, since the new values are in force for
        // this run.
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QCOMPARE(ledger.prompter.shown.size(), 1);
        QCOMPARE(ledger.prompter.shown.first().title, QStringLiteral("Orlwen提醒您："));
        QCOMPARE(ledger.prompter.lastText(),
                 QStringLiteral("设置无法写入set.ini文件，新的设置只在本次运行中有效！"));
        QCOMPARE(ledger.context.settings().timeMode, QStringLiteral("c"));
    }

    // "账本信息修改" opens the ledger information window modally over this one.
    void ledgerInfoOpensModally() {
        Ledger ledger;
        AdvancedSettingsWindow window(ledger.context, ledger.prompter);
        window.show();
        bool ledgerInfo = false;
        QWidget* owner = nullptr;
        // The checks are made after the click returns; the lambda just records what it saw while
        // the window was up.
        onNextModal([&](QWidget* modal) {
            ledgerInfo = qobject_cast<LedgerInfoWindow*>(modal) != nullptr;
            owner = modal->parentWidget();
            // Closing the window ends its event loop and lets the click below return.
            modal->close();
        });
        QTest::mouseClick(Form(window).button("ledgerInfoButton"), Qt::LeftButton);
        QVERIFY(ledgerInfo);
        QCOMPARE(owner, &window);
    }

    // "账本超级管理" asks for the ledger password every time, whatever the protections say; only
    // the right one opens the super-management window, modeless and owned by this window, and a
    // second click brings the same window back.
    void superManagementOpensBehindTheGate() {
        Ledger ledger;
        QVERIFY(ledger.context.ledgerDb().execute(QStringLiteral("update admin_brov set pass = ?"),
                                                  {passwordDigest(QStringLiteral("123456"))}));
        AdvancedSettingsWindow window(ledger.context, ledger.prompter);
        window.show();
        QPushButton* button = Form(window).button("superManagementButton");

        bool gateOpened = false;
        answerGate(QString(), &gateOpened);  // closed without a password
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(gateOpened);
        QVERIFY(window.superManagement() == nullptr);

        for (int round = 0; round < 2; ++round) {
            gateOpened = false;
            answerGate(QStringLiteral("123456"), &gateOpened);
            QTest::mouseClick(button, Qt::LeftButton);
            QVERIFY(gateOpened);
            QPointer<SuperManagementWindow> opened = window.superManagement();
            QVERIFY(opened != nullptr);
            QVERIFY(opened->isVisible());
            QVERIFY(!opened->isModal());
            QCOMPARE(opened->parentWidget(), &window);
            QCOMPARE(window.findChildren<SuperManagementWindow*>().size(), 1);
        }

        // A backup restored (there or by another copy) ends this window and the super-management
        // window without saving: the program goes back to the login.
        const QByteArray settingsBefore = ledger.settingsBytes();
        const QPointer<SuperManagementWindow> super = window.superManagement();
        QVERIFY(super != nullptr);
        ledger.context.ledgerEvents().announceReplaced(true);
        QTRY_VERIFY(super == nullptr);
        QCOMPARE(window.result(), int(QDialog::Rejected));
        QVERIFY(!window.isVisible());
        QCOMPARE(ledger.settingsBytes(), settingsBefore);
    }
};

// Supplies a main function with a QApplication, which widgets need. The include after it brings in
// the generated meta-object code, required because the Q_OBJECT class is declared in a source
// file.
QTEST_MAIN(AdvancedSettingsWindowTest)
#include "AdvancedSettingsWindowTest.moc"
