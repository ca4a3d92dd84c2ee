/*
 * Drives the print settings window as a user would: controls are found by object name, clicked or
 * typed into, and the result is read back from the controls, the request the window builds, dy.dat
 * on disk and the messages recorded by a scripted prompter. init() gives every test a new ledger
 * and record list, and cleanup() deletes leftover windows before those two. Tests hold a window
 * through a QPointer, because it deletes itself after closing and they wait for the pointer to
 * turn null. The last test follows the whole chain, from ticked columns through request and table
 * to the text of a PDF.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "ChartLedger.h"
#include "PrintChecks.h"
#include "Screenshot.h"
#include "core/print/ReportBuilder.h"
#include "core/print/ReportConfig.h"
#include "core/print/ReportTable.h"
#include "core/recordlist/RecordListModel.h"
#include "core/recordlist/RecordQuery.h"
#include "core/settings/SettingColour.h"
#include "ui/print/FormulaColumnWindow.h"
#include "ui/print/PrintPreviewSettingsWindow.h"
#include "ui/print/ReportPreview.h"
#include "ui/print/ReportSourceReader.h"

namespace {

// Searches the whole child tree, so a control nested in group boxes is found too. The result is
// never null: a wrong name or type ends the whole test program through qFatal, which is why
// callers use the pointer without a check.
template <typename T>
T* named(const QWidget& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) {
        qFatal("no %s named %s", T::staticMetaObject.className(), name);
    }
    return found;
}

// The entries of a check list as "text+" (ticked) or "text-".
QStringList entries(const QListWidget& list) {
    QStringList texts;
    for (int i = 0; i < list.count(); ++i) {
        texts << list.item(i)->text() + (list.item(i)->checkState() == Qt::Checked ? "+" : "-");
    }
    return texts;
}

// Changes the first entry whose whole text matches. QVERIFY2 returns only from this function, so
// after a missing entry the calling test is marked failed but still runs its next lines.
void tick(QListWidget& list, const QString& text, bool ticked) {
    const QList<QListWidgetItem*> found = list.findItems(text, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(text));
    found.first()->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

// The main window's record list: the hidden id column 0 of width 0 and the column widths the
// main window gives.
struct RecordList {
    // Declared before the view so that it is destroyed after it; the view keeps a plain pointer to
    // the model.
    RecordListModel model;
    QTableView view;

    RecordList() {
        model.setColumnTitles(RecordQuery::columnTitles(SortState{}));
        view.setModel(&model);
        // A header normally has a minimum section size above 0, so it is lowered before column 0
        // is given the width 0.
        view.horizontalHeader()->setMinimumSectionSize(0);
        // One width per model column, in the order of kTitles; the loop below relies on there
        // being nine. theSourceIsTheViewAsShown() expects these same numbers, so a change here has
        // to be made there too.
        const int widths[] = {0, 60, 150, 150, 100, 100, 150, 125, 150};
        for (int column = 0; column < 9; ++column) {
            view.setColumnWidth(column, widths[column]);
        }
        view.setColumnHidden(RecordListModel::IdColumn, true);
    }
    // Two records that differ in what they leave empty: the first has income 12000, no expense and
    // no remark, the second has expense 35.5 and a remark. The ids 41 and 42 are unlike the row
    // numbers 1 and 2, so a mix-up of the id and 序号 columns would show.
    void addSample() {
        model.appendRecord(41, QStringLiteral("2024-05-10 09:00:00"), QStringLiteral("工资"), 12000,
                           0, QStringLiteral("银行卡"), QStringLiteral("小王"), QString());
        model.appendRecord(42, QStringLiteral("2024-05-11 12:30:00"), QStringLiteral("餐饮"), 0,
                           35.5, QStringLiteral("现金"), QStringLiteral("小李"),
                           QStringLiteral("午饭"));
    }
};

// Titles in model column order, so the position in this list is the column number used in a
// request: id is 0, 收入 is 4 and 备注 is 8.
const QStringList kTitles{"id",   "序号",     "时间",   "类别", "收入",
                          "支出", "收支账户", "经手人", "备注"};

}  // namespace

// The print preview settings: the controls and their defaults, the choices kept in dy.dat, the
// lists that follow each other, the colour choices, the messages, and a realistic month printed
// to PDF from the choices.
class PrintPreviewSettingsWindowTest : public QObject {
    Q_OBJECT
private:
    // Both are replaced for every test. A window is given this ledger's context and prompter and
    // the list's view, so it has to be gone before either of them is reset.
    std::unique_ptr<ChartLedger> m_ledger;
    std::unique_ptr<RecordList> m_list;

    QString dyDat() const { return ReportConfig::path(m_ledger->context.dataDir()); }
    ScriptedPrompter& prompter() { return m_ledger->prompter; }

    // Returns a QPointer so that a test can see the window delete itself. An unexposed window
    // gives only a warning here, because QVERIFY expands to a plain return and cannot be used in a
    // function that returns a value.
    QPointer<PrintPreviewSettingsWindow> open() {
        auto* window =
            new PrintPreviewSettingsWindow(m_ledger->context, m_ledger->prompter, m_list->view);
        window->show();
        if (!QTest::qWaitForWindowExposed(window)) {
            qWarning("window not exposed");
        }
        return window;
    }

    // Adds a formula column through "添加" and the formula window it opens.
    static void addFormula(PrintPreviewSettingsWindow& window, const QString& name,
                           const QString& formula, QStringList* offeredColumns = nullptr) {
        // The click returns while the formula window is still up, although that window is modal;
        // this is what lets the following lines find it and fill it in.
        named<QPushButton>(window, "addFormulaButton")->click();
        auto* formulaWindow = window.findChild<FormulaColumnWindow*>();
        QVERIFY(formulaWindow != nullptr);
        QVERIFY(formulaWindow->isVisible() && formulaWindow->isModal());
        // The offered columns have to be read before confirm(), since the formula window goes away
        // after it. They are appended, so the caller passes an empty list.
        if (offeredColumns != nullptr) {
            auto* box = named<QComboBox>(*formulaWindow, "columnBox");
            for (int i = 0; i < box->count(); ++i) {
                *offeredColumns << box->itemText(i);
            }
        }
        named<QLineEdit>(*formulaWindow, "nameEdit")->setText(name);
        named<QLineEdit>(*formulaWindow, "formulaEdit")->setText(formula);
        formulaWindow->confirm();
        // Deletion happens later, in the event loop. Without this wait a second call could find
        // the old formula window with findChild and type into that one.
        QTRY_VERIFY(window.findChild<FormulaColumnWindow*>() == nullptr);
    }

    // One picker given a colour through its button.
    void pick(PrintPreviewSettingsWindow& window, const char* picker, QColor colour) {
        // The answer is queued first because the colour is asked for inside the click. A disabled
        // button ignores click(), and the queued colour would then be left over for the next
        // dialog; the check on isEnabled() reports that case by the picker's name.
        prompter().queueColour(colour);
        auto* button = named<QPushButton>(window, picker);
        QVERIFY2(button->isEnabled(), picker);
        button->click();
    }

private slots:
    // Qt Test calls this before each test function and cleanup() after it, also when the test
    // failed halfway.
    void init() {
        m_ledger = std::make_unique<ChartLedger>();
        m_list = std::make_unique<RecordList>();
        m_list->addSample();
    }
    void cleanup() {
        // Deleting a window also deletes the windows it owns, so each is watched first.
        QList<QPointer<QWidget>> left;
        // A test that fails early leaves its windows open, and a leftover preview would change how
        // the next settings window opens. All top-level widgets are searched, since tests do not
        // keep a pointer to every preview.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<PrintPreviewSettingsWindow*>(widget) != nullptr ||
                qobject_cast<ReportPreview*>(widget) != nullptr) {
                left << widget;
            }
        }
        // A QPointer in the list turns null when its window was already deleted along with its
        // owner, and deleting null does nothing, so no window is deleted twice.
        qDeleteAll(left);
        // Only after the windows are gone, and the list before the ledger.
        m_list.reset();
        m_ledger.reset();
    }

    // The window opens centred on the window it was opened from, and its formula window on it.
    void opensCentredOnItsOwner() {
        QWidget ownerWindow;
        QWidget* owner = &ownerWindow;
        // Leaves 50 pixels free on each side of the usable screen, so the owner is large enough
        // for the smaller windows to be centred on it without meeting the screen edge.
        owner->setGeometry(
            QGuiApplication::primaryScreen()->availableGeometry().adjusted(50, 50, -50, -50));
        owner->show();
        QVERIFY(QTest::qWaitForWindowExposed(owner));
        // Distance between the two frame centres as horizontal plus vertical pixels. The limit of
        // 4 leaves room for rounding: 3 across and 1 down gives 4 and passes, 3 across and 2 down
        // gives 5 and fails.
        const auto offCentre = [](const QWidget& window, const QWidget& on) {
            return (window.frameGeometry().center() - on.frameGeometry().center())
                .manhattanLength();
        };
        QPointer<PrintPreviewSettingsWindow> window = new PrintPreviewSettingsWindow(
            m_ledger->context, m_ledger->prompter, m_list->view, owner);
        // This window is built here and not by open(), because it needs an owner. The wait for a
        // null pointer at the end depends on close() also deleting it.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.data()));
        QVERIFY2(offCentre(*window, *owner) <= 4,
                 qPrintable(QStringLiteral("%1: %2,%3 %4x%5 on %6,%7 %8x%9")
                                .arg(offCentre(*window, *owner))
                                .arg(window->x())
                                .arg(window->y())
                                .arg(window->width())
                                .arg(window->height())
                                .arg(owner->x())
                                .arg(owner->y())
                                .arg(owner->width())
                                .arg(owner->height())));
        named<QPushButton>(*window, "addFormulaButton")->click();
        auto* formulaWindow = window->findChild<FormulaColumnWindow*>();
        QVERIFY(formulaWindow != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(formulaWindow));
        // The formula window is measured against the settings window and not against the outer
        // owner.
        QVERIFY2(offCentre(*formulaWindow, *window) <= 4,
                 qPrintable(QString::number(offCentre(*formulaWindow, *window))));
        formulaWindow->reject();
        window->close();
        QTRY_VERIFY(window.isNull());
    }

    // Without dy.dat: every column ticked (the hidden id column too), the sum list with them
    // unticked and off, today's date without leading zeros, 字体大小 30, the title font 宋体
    // 20 pt bold black, 默认色 with the pickers off; the texts and items of every control.
    void opensWithTheDefaults() {
        // The clock is replaced before the window opens, because the date line is already filled
        // in when the test first looks at it. A month and day below 10 are needed to show that no
        // leading zero is written.
        m_ledger->context.now = [] { return QDateTime(QDate(2024, 1, 5), QTime(8, 0)); };
        const QPointer<PrintPreviewSettingsWindow> window = open();
        QCOMPARE(window->windowTitle(), QStringLiteral("打印预览设置"));
        QVERIFY(!window->isModal());
        QStringList ticked;
        for (const QString& title : kTitles) {
            ticked << title + "+";
        }
        QCOMPARE(entries(*named<QListWidget>(*window, "columnList")), ticked);
        QStringList unticked = ticked;
        // Turns every "title+" into "title-". This works on the whole string because no title
        // itself contains a plus sign.
        unticked.replaceInStrings(QStringLiteral("+"), QStringLiteral("-"));
        auto* sumList = named<QListWidget>(*window, "sumList");
        QCOMPARE(entries(*sumList), unticked);
        QVERIFY(!sumList->isEnabled());
        QVERIFY(named<QRadioButton>(*window, "noTotalsRadio")->isChecked());
        QCOMPARE(named<QLineEdit>(*window, "dateEdit")->text(),
                 QStringLiteral("打印日期:2024年1月5日"));
        QCOMPARE(named<QLineEdit>(*window, "fontSizeEdit")->text(), QStringLiteral("30"));
        QCOMPARE(named<QLineEdit>(*window, "titleEdit")->text(), QString());
        QCOMPARE(window->titleFont().font.family(), QStringLiteral("宋体"));
        QCOMPARE(window->titleFont().font.pointSize(), 20);
        QVERIFY(window->titleFont().font.bold());
        QCOMPARE(window->titleFont().colour, QColor(Qt::black));
        QVERIFY(named<QRadioButton>(*window, "portraitRadio")->isChecked());
        QVERIFY(named<QCheckBox>(*window, "defaultColoursCheck")->isChecked());
        QVERIFY(!named<QCheckBox>(*window, "saveCheck")->isChecked());
        // With 默认色 ticked neither rows nor columns are custom, so all six pickers have to be off.
        for (const char* picker : {"rowTitleColour", "rowOddColour", "rowEvenColour",
                                   "columnTitleColour", "columnOddColour", "columnEvenColour"}) {
            QVERIFY2(!named<QPushButton>(*window, picker)->isEnabled(), picker);
        }
        QVERIFY(named<QListWidget>(*window, "formulaList")->count() == 0);

        const auto items = [](const QComboBox& box) {
            QStringList texts;
            for (int i = 0; i < box.count(); ++i) {
                texts << box.itemText(i);
            }
            return texts;
        };
        // The order matters as well as the texts, because other tests choose by index: 2 is A4
        // here, and 5 in the page number box below is 下中.
        QCOMPARE(items(*named<QComboBox>(*window, "paperCombo")),
                 QStringList({"默认纸", "A3纸(297x420毫米)", "A4纸(210x297毫米)",
                              "A5纸(148x210毫米)", "B4纸(250x354毫米)", "B5纸(182x257毫米)",
                              "四开(215x275毫米)", "十六开(146x215毫米)", "三十二开(97x151毫米)"}));
        QCOMPARE(items(*named<QComboBox>(*window, "pageNumberCombo")),
                 QStringList({"无页号", "上左", "上中", "上右", "下左", "下中", "下右"}));

        // Gathers labels, group titles and button texts in one list; QAbstractButton covers push
        // buttons, radio buttons and check boxes alike. The later contains() compares whole
        // strings, so a label with an extra space or colon counts as missing. Additional texts in
        // the window are not noticed.
        QStringList texts;
        for (const QLabel* label : window->findChildren<QLabel*>()) {
            texts << label->text();
        }
        for (const QGroupBox* group : window->findChildren<QGroupBox*>()) {
            texts << group->title();
        }
        for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            texts << button->text();
        }
        for (const char* text : {"选择要打印的列:",
                                 "打印标题:",
                                 "标题字体",
                                 "打印日期:",
                                 "备注:",
                                 "纸张设置:",
                                 "纸张:",
                                 "纵向",
                                 "横向",
                                 "线条类别:",
                                 "页号位置:",
                                 "每页行数:",
                                 "(空为自动分页)",
                                 "字体大小:",
                                 "(可为空)",
                                 "增加序号列",
                                 "保存配置",
                                 "背景颜色设置:",
                                 "默认色",
                                 "自带配色",
                                 "自定义行",
                                 "自定义列",
                                 "----- 自定义行 -----",
                                 "------ 自定义列 ------",
                                 "标题行颜色:",
                                 "奇数行颜色:",
                                 "偶数行颜色:",
                                 "奇数列颜色:",
                                 "偶数列颜色:",
                                 "合计/统计行:",
                                 "不打印",
                                 "打印合计",
                                 "打印统计",
                                 "添加自定义列:",
                                 "添加",
                                 "打印预览",
                                 "取消"}) {
            QVERIFY2(texts.contains(QString::fromUtf8(text)), text);
        }
        // The four line styles are shown as pictures, so they are checked by their icon and not by
        // a text.
        for (int style = 1; style <= 4; ++style) {
            const QString name = QStringLiteral("lineStyle%1").arg(style);
            QVERIFY(!window->findChild<QRadioButton*>(name)->icon().isNull());
        }
        QVERIFY(window->width() >= 613 && window->height() >= 432);
        saveScreenshot(*window, QStringLiteral("print-preview-settings"));
        // Any text reported as cut fails the test, and the message lists each one on its own line.
        const QStringList cut = cutTexts(*window);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));

        // Cancelling has to leave no file behind, so dy.dat is looked for only once the window is
        // really gone.
        named<QPushButton>(*window, "cancelButton")->click();
        QTRY_VERIFY(window.isNull());
        QVERIFY(!QFile::exists(dyDat()));
    }

    // 保存配置 keeps every field of dy.dat through 打印预览, which opens the preview and closes
    // the window; the next window shows them again (but neither line style nor totals). Printing
    // with 保存配置 unticked deletes the file.
    void keptChoicesComeBackAndAreDeletedWhenNotKept() {
        QPointer<PrintPreviewSettingsWindow> window = open();
        named<QLineEdit>(*window, "titleEdit")->setText(QStringLiteral("家庭账本五月收支"));
        named<QLineEdit>(*window, "remarkEdit")->setText(QStringLiteral("含五月房租"));
        named<QComboBox>(*window, "pageNumberCombo")->setCurrentIndex(5);
        named<QComboBox>(*window, "paperCombo")->setCurrentIndex(2);
        named<QLineEdit>(*window, "fontSizeEdit")->setText(QStringLiteral("36"));
        named<QLineEdit>(*window, "rowsPerPageEdit")->setText(QStringLiteral("25"));
        named<QCheckBox>(*window, "serialCheck")->setChecked(true);
        named<QRadioButton>(*window, "landscapeRadio")->click();
        // The line style and the totals are set to something other than their defaults on purpose:
        // the reopened window must show lineStyle1 and 不打印 again, which proves that these two are
        // not kept.
        named<QRadioButton>(*window, "lineStyle3")->click();
        named<QRadioButton>(*window, "countRadio")->click();
        // The column colours are picked first, while their pickers are on. Ticking 自定义行 afterwards
        // unticks 自定义列 and switches those pickers off, yet the picked column values stay in the
        // configuration, as the check on columnColourValues shows.
        named<QCheckBox>(*window, "columnColoursCheck")->click();
        pick(*window, "columnTitleColour", QColor(10, 20, 30));
        pick(*window, "columnOddColour", QColor(40, 50, 60));
        pick(*window, "columnEvenColour", QColor(70, 80, 90));
        named<QCheckBox>(*window, "rowColoursCheck")->click();
        pick(*window, "rowTitleColour", QColor(255, 0, 0));
        pick(*window, "rowOddColour", QColor(0, 255, 0));
        pick(*window, "rowEvenColour", QColor(0, 0, 255));
        named<QCheckBox>(*window, "saveCheck")->setChecked(true);
        const ReportConfig chosen = window->chosenConfig();
        // Colours are stored with red in the lowest byte, as 0x00BBGGRR. Pure red is therefore
        // 0x0000FF, and the column title colour 10, 20, 30 (hex 0A, 14, 1E) becomes 0x1E140A.
        QCOMPARE(chosen.rowColourValues, (std::array<int, 3>{0x0000FF, 0x00FF00, 0xFF0000}));
        QCOMPARE(chosen.columnColourValues, (std::array<int, 3>{0x1E140A, 0x3C3228, 0x5A5046}));

        ReportPreview* opened = nullptr;
        // The signal arrives during the click, so the pointer is set by the time click() returns.
        // It is then compared with the one open preview, to make sure the signal hands over that
        // same window.
        connect(window.data(), &PrintPreviewSettingsWindow::previewOpened,
                [&opened](ReportPreview* preview) { opened = preview; });
        named<QPushButton>(*window, "previewButton")->click();
        QVERIFY(prompter().shown.isEmpty());
        QCOMPARE(openPreviews().size(), qsizetype(1));
        QCOMPARE(opened, openPreviews().first());
        QCOMPARE(opened->windowTitle(), QStringLiteral("打印预览"));
        // An override cursor set while the report was being built must have been taken off again.
        QVERIFY(QApplication::overrideCursor() == nullptr);
        QTRY_VERIFY(window.isNull());
        QVERIFY(QFile::exists(dyDat()));
        // The preview has to go before the next window is opened, because a settings window that
        // finds an open preview stays empty and would not show the kept choices.
        delete opened;

        window = open();
        // Compares all kept fields at once; the single controls are checked below because a right
        // configuration does not prove that the window displays it.
        QCOMPARE(window->chosenConfig(), chosen);
        QCOMPARE(named<QLineEdit>(*window, "titleEdit")->text(),
                 QStringLiteral("家庭账本五月收支"));
        QCOMPARE(named<QComboBox>(*window, "pageNumberCombo")->currentText(),
                 QStringLiteral("下中"));
        QCOMPARE(named<QComboBox>(*window, "paperCombo")->currentText(),
                 QStringLiteral("A4纸(210x297毫米)"));
        QVERIFY(named<QRadioButton>(*window, "landscapeRadio")->isChecked());
        QVERIFY(named<QCheckBox>(*window, "rowColoursCheck")->isChecked());
        QVERIFY(!named<QCheckBox>(*window, "columnColoursCheck")->isChecked());
        QVERIFY(named<QPushButton>(*window, "rowOddColour")->isEnabled());
        QVERIFY(!named<QPushButton>(*window, "columnOddColour")->isEnabled());
        QVERIFY(named<QCheckBox>(*window, "saveCheck")->isChecked());
        QVERIFY(named<QRadioButton>(*window, "lineStyle1")->isChecked());
        QVERIFY(named<QRadioButton>(*window, "noTotalsRadio")->isChecked());

        named<QCheckBox>(*window, "saveCheck")->setChecked(false);
        named<QPushButton>(*window, "previewButton")->click();
        QTRY_VERIFY(window.isNull());
        QVERIFY(!QFile::exists(dyDat()));
        window = open();
        QCOMPARE(window->chosenConfig(), ReportConfig{});
        QVERIFY(!named<QCheckBox>(*window, "saveCheck")->isChecked());
    }

    // 自定义列 comes back only when 自定义行 does not.
    void keptColumnColoursYieldToRowColours() {
        // Row and column colours cannot both be ticked in the window, so this state is written
        // straight to the file. The second half changes only rowColours, which shows that the kept
        // column choice was held back by the row choice and by nothing else.
        ReportConfig both;
        both.defaultColours = false;
        both.rowColours = true;
        both.columnColours = true;
        QVERIFY(saveReportConfig(m_ledger->context.dataDir(), both, true));
        QPointer<PrintPreviewSettingsWindow> window = open();
        QVERIFY(named<QCheckBox>(*window, "rowColoursCheck")->isChecked());
        QVERIFY(!named<QCheckBox>(*window, "columnColoursCheck")->isChecked());
        // Deleted directly so that the next open() reads the rewritten file with no other settings
        // window around.
        delete window;

        ReportConfig columns = both;
        columns.rowColours = false;
        QVERIFY(saveReportConfig(m_ledger->context.dataDir(), columns, true));
        window = open();
        QVERIFY(named<QCheckBox>(*window, "columnColoursCheck")->isChecked());
        QVERIFY(named<QPushButton>(*window, "columnTitleColour")->isEnabled());
        QVERIFY(!named<QPushButton>(*window, "rowTitleColour")->isEnabled());
    }

    // A dy.dat that cannot be opened: "重要文件丢失！", and the defaults.
    void anUnreadableFileIsReported() {
        // Makes a directory at the path of dy.dat. Something then exists there, but it cannot be
        // opened as a file, which tells this case apart from a missing file, where no message is
        // shown.
        QVERIFY(QDir().mkpath(dyDat()));
        const QPointer<PrintPreviewSettingsWindow> window = open();
        QCOMPARE(prompter().shown.size(), qsizetype(1));
        const ScriptedPrompter::Shown& shown = prompter().shown.first();
        QCOMPARE(shown.icon, Prompter::Icon::Error);
        QCOMPARE(shown.title, QStringLiteral("提示"));
        QCOMPARE(shown.text, QStringLiteral("重要文件丢失！"));
        QCOMPARE(window->chosenConfig(), ReportConfig{});
        // The failed read does not stop the window from filling its lists.
        QCOMPARE(named<QListWidget>(*window, "columnList")->count(), 9);
    }

    // The messages of 打印预览 and 删除; after each the window stays open without a preview.
    void messagesKeepTheWindowOpen() {
        QPointer<PrintPreviewSettingsWindow> window = open();
        auto* columns = named<QListWidget>(*window, "columnList");
        for (const QString& title : kTitles) {
            tick(*columns, title, false);
        }
        named<QPushButton>(*window, "previewButton")->click();
        // One ticked column gets past the first check. Choosing 打印统计 then refills the sum list
        // with nothing ticked, so the second click fails on the missing statistics column instead.
        tick(*columns, QStringLiteral("收入"), true);
        named<QRadioButton>(*window, "statisticsRadio")->click();
        named<QPushButton>(*window, "previewButton")->click();
        // No formula column exists or is selected at this point, which is what the third message
        // is about.
        window->findChild<QAction*>(QStringLiteral("deleteFormulaAction"))->trigger();

        struct Expected {
            Prompter::Icon icon;
            const char* title;
            const char* text;
        };
        // In the order of the three actions above, since the prompter records messages in the
        // order they are shown.
        const Expected expected[] = {
            {Prompter::Icon::Error, "错误", "没有选择要进行打印的列！"},
            {Prompter::Icon::Error, "错误", "没有选择要进行统计的列！"},
            {Prompter::Icon::Information, "提示", "没有选择任何要删除的列名！"}};
        QCOMPARE(prompter().shown.size(), qsizetype(3));
        for (int i = 0; i < 3; ++i) {
            const ScriptedPrompter::Shown& shown = prompter().shown.at(i);
            QCOMPARE(shown.icon, expected[i].icon);
            QCOMPARE(shown.title, QString::fromUtf8(expected[i].title));
            QCOMPARE(shown.text, QString::fromUtf8(expected[i].text));
            QCOMPARE(shown.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        }
        // The previews would have opened inside the clicks.
        QVERIFY(openPreviews().isEmpty());
        QVERIFY(!window.isNull() && window->isVisible());
    }

    // The sum list follows the column ticks; 打印统计 refills it with the ticked columns and the
    // formula columns; 删除 takes a formula column out of both lists; 打印合计 turns it off.
    void sumListFollowsTicksAndFormulaColumns() {
        QPointer<PrintPreviewSettingsWindow> window = open();
        auto* columns = named<QListWidget>(*window, "columnList");
        auto* sums = named<QListWidget>(*window, "sumList");
        tick(*columns, QStringLiteral("id"), false);
        tick(*columns, QStringLiteral("收入"), false);
        tick(*columns, QStringLiteral("备注"), false);
        QCOMPARE(entries(*sums),
                 QStringList({"序号-", "时间-", "类别-", "支出-", "收支账户-", "经手人-"}));
        // Unticking took 收入 out of the sum list; ticking it again puts it at the end and not back
        // in its old place. The tick on 支出 survives, because the list is changed entry by entry
        // and not rebuilt.
        tick(*columns, QStringLiteral("收入"), true);
        tick(*sums, QStringLiteral("支出"), true);
        tick(*columns, QStringLiteral("收入"), true);  // ticked again: still once
        QCOMPARE(entries(*sums), QStringList({"序号-", "时间-", "类别-", "支出+", "收支账户-",
                                              "经手人-", "收入-"}));

        QStringList offered;
        addFormula(*window, QStringLiteral("结余"), QStringLiteral("[收入]-[支出]"), &offered);
        // The formula window offers the ticked columns in the order of the record list, so 收入
        // stands before 支出 here although it is last in the sum list. The unticked id and 备注 are
        // left out.
        QCOMPARE(offered,
                 QStringList({"序号", "时间", "类别", "收入", "支出", "收支账户", "经手人"}));
        addFormula(*window, QStringLiteral("两倍收入"), QStringLiteral("[收入]*2"));
        auto* formulas = named<QListWidget>(*window, "formulaList");
        QCOMPARE(formulas->count(), 2);
        QCOMPARE(formulas->item(0)->text(), QStringLiteral("结余"));
        // Each new formula column joins the sum list unticked.
        QCOMPARE(entries(*sums).mid(7), QStringList({"结余-", "两倍收入-"}));

        named<QRadioButton>(*window, "statisticsRadio")->click();
        QVERIFY(sums->isEnabled());
        // The refill restores column order, with formula columns last, and drops earlier ticks: 支出
        // was ticked before and is not any more. Ticks for the statistics have to be set after
        // this radio button is chosen.
        QCOMPARE(entries(*sums), QStringList({"序号-", "时间-", "类别-", "收入-", "支出-",
                                              "收支账户-", "经手人-", "结余-", "两倍收入-"}));
        // Ticked in the reverse of their list order, yet statisticsColumns below has 收入 first: the
        // request follows the list and not the order of ticking.
        tick(*sums, QStringLiteral("结余"), true);
        tick(*sums, QStringLiteral("收入"), true);
        std::optional<ReportRequest> request = window->makeReportRequest();
        QVERIFY(request.has_value());
        QCOMPARE(request->totals, ReportRequest::Totals::Statistics);
        QCOMPARE(request->statisticsColumns, QStringList({"收入", "结余"}));
        // Column numbers of the record list; 0 (id) and 8 (备注) are missing because they were
        // unticked at the start. Formula columns have no number and travel in their own list.
        QCOMPARE(request->columns, QList<int>({1, 2, 3, 4, 5, 6, 7}));
        QCOMPARE(request->formulaColumns.size(), qsizetype(2));
        QCOMPARE(request->formulaColumns.first(),
                 (FormulaColumn{QStringLiteral("结余"), QStringLiteral("[收入]-[支出]")}));

        // 删除 works on the selected entry. With a selection it takes the column out without any
        // message, as the check on the prompter confirms.
        formulas->item(0)->setSelected(true);
        window->findChild<QAction*>(QStringLiteral("deleteFormulaAction"))->trigger();
        QCOMPARE(formulas->count(), 1);
        QCOMPARE(formulas->item(0)->text(), QStringLiteral("两倍收入"));
        QCOMPARE(window->formulaColumns().names(), QStringList({"两倍收入"}));
        QVERIFY(sums->findItems(QStringLiteral("结余"), Qt::MatchExactly).isEmpty());
        QVERIFY(prompter().shown.isEmpty());

        named<QRadioButton>(*window, "countRadio")->click();
        QVERIFY(!sums->isEnabled());
        QCOMPARE(window->makeReportRequest()->totals, ReportRequest::Totals::Count);
    }

    // Ticking one colour choice unticks the others; the pickers are on only for the ticked
    // custom rows or columns.
    void colourChoicesExcludeEachOther() {
        QPointer<PrintPreviewSettingsWindow> window = open();
        const char* checks[] = {"defaultColoursCheck", "builtInColoursCheck", "rowColoursCheck",
                                "columnColoursCheck"};
        // Writes the whole state as a short text: one "x" or "." per check box in the order of
        // checks, then "r" if the row pickers are on and "c" if the column pickers are on. So
        // "..x. r." means that only 自定义行 is ticked and only its pickers work.
        const auto state = [&window, &checks] {
            QString text;
            for (const char* check : checks) {
                text += named<QCheckBox>(*window, check)->isChecked() ? "x" : ".";
            }
            text += QLatin1Char(' ');
            text += named<QPushButton>(*window, "rowOddColour")->isEnabled() ? "r" : ".";
            text += named<QPushButton>(*window, "columnOddColour")->isEnabled() ? "c" : ".";
            return text;
        };
        // The steps build on each other, so their order matters. The fifth clicks the box that the
        // fourth just ticked: it unticks it and leaves no choice at all, which shows that the
        // boxes do not behave like radio buttons.
        const struct {
            const char* clicked;
            const char* expected;
        } steps[] = {
            {"rowColoursCheck", "..x. r."},     {"columnColoursCheck", "...x .c"},
            {"builtInColoursCheck", ".x.. .."}, {"rowColoursCheck", "..x. r."},
            {"rowColoursCheck", ".... .."},     {"columnColoursCheck", "...x .c"},
            {"defaultColoursCheck", "x... .."},
        };
        for (const auto& step : steps) {
            named<QCheckBox>(*window, step.clicked)->click();
            QCOMPARE(state(), QString::fromLatin1(step.expected));
        }
    }

    // The request's fonts: the chosen title font in points × 3.3, its colour as 0x00BBGGRR; an
    // empty 字体大小 takes the list's font size × 3.3; the line style chosen.
    void theRequestTakesTheFonts() {
        m_list->view.setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 12));
        QPointer<PrintPreviewSettingsWindow> window = open();
        QFont chosen(QStringLiteral("WenQuanYi Micro Hei"), 16);
        // The default title font is bold, so a plain one shows that the weight comes from the
        // dialog's answer.
        chosen.setBold(false);
        // The font dialog, then the colour dialog, both titled "标题字体".
        prompter().queueFont(chosen);
        // One click asks for both font and colour, so both answers have to be waiting before it.
        prompter().queueColour(QColor(200, 0, 0));
        named<QPushButton>(*window, "titleFontButton")->click();
        const QList<ScriptedPrompter::Asked>& asked = prompter().asked;
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[0].dialog, ScriptedPrompter::Dialog::Font);
        QCOMPARE(asked[0].title, QStringLiteral("标题字体"));
        // Each dialog starts from the current choice, here still the defaults 宋体 and black.
        QCOMPARE(asked[0].font.family(), QStringLiteral("宋体"));
        QCOMPARE(asked[1].dialog, ScriptedPrompter::Dialog::Colour);
        QCOMPARE(asked[1].title, QStringLiteral("标题字体"));
        QCOMPARE(asked[1].colour, QColor(Qt::black));
        named<QLineEdit>(*window, "fontSizeEdit")->clear();
        named<QRadioButton>(*window, "lineStyle2")->click();
        // The date line is free text: a date that no parser would read still reaches the request
        // unchanged.
        named<QLineEdit>(*window, "dateEdit")->setText(QStringLiteral("打印日期:二〇二四年"));

        const std::optional<ReportRequest> request = window->makeReportRequest();
        QVERIFY(request.has_value());
        QCOMPARE(request->titleFace, QStringLiteral("WenQuanYi Micro Hei"));
        // The product is cut off and not rounded, here and for fontSize below: 52.8 gives 52 and
        // 39.6 gives 39.
        QCOMPARE(request->titleSize, 52);  // 16 × 3.3 = 52.8
        QVERIFY(!request->titleBold);
        // Red 200 is hex C8 and sits in the lowest byte.
        QCOMPARE(request->titleColour, 0x0000C8);
        QCOMPARE(request->fontSize, 39);  // 12 × 3.3 = 39.6
        QCOMPARE(request->lineStyle, 2);
        QCOMPARE(request->dateLine, QStringLiteral("打印日期:二〇二四年"));
        QCOMPARE(request->columns, QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 8}));
        QCOMPARE(request->colourScheme, ReportRequest::Colours::None);
    }

    // While a print preview is open the window opens without content.
    void anOpenPreviewLeavesTheWindowEmpty() {
        ReportConfig kept;
        kept.title = QStringLiteral("不应出现");
        QVERIFY(saveReportConfig(m_ledger->context.dataDir(), kept, true));
        QWidget preview;
        // A plain widget with this title is enough to count as an open preview, so the settings
        // window goes by the title and not by the class. Changing the preview's title would break
        // this detection.
        preview.setWindowTitle(QStringLiteral("打印预览"));
        preview.show();
        QPointer<PrintPreviewSettingsWindow> window = open();
        QCOMPARE(named<QListWidget>(*window, "columnList")->count(), 0);
        QCOMPARE(named<QListWidget>(*window, "sumList")->count(), 0);
        QCOMPARE(named<QLineEdit>(*window, "dateEdit")->text(), QString());
        QCOMPARE(named<QLineEdit>(*window, "titleEdit")->text(), QString());
        // Its 打印预览 only says that nothing is ticked; the kept settings stay.
        named<QPushButton>(*window, "previewButton")->click();
        QCOMPARE(m_ledger->prompter.lastText(), QStringLiteral("没有选择要进行打印的列！"));
        // The widget still exists with its title after this, but once closed it no longer counts
        // as an open preview.
        preview.close();
        delete window;
        window = open();
        QCOMPARE(named<QLineEdit>(*window, "titleEdit")->text(), QStringLiteral("不应出现"));
    }

    // The view as the report reads it: every column with its title, its width on screen (0 for
    // the hidden id column) and the model's alignment; the rows' texts.
    void theSourceIsTheViewAsShown() {
        const ReportSource source = ReportSourceReader::read(m_list->view);
        QCOMPARE(source.columns.size(), qsizetype(9));
        QStringList columns;
        for (const ReportSource::Column& column : source.columns) {
            // One letter for the alignment, so that title, width and alignment of a column can be
            // compared as one string such as "序号 60 C".
            const char* align = column.align == ReportSource::Align::Left    ? "L"
                                : column.align == ReportSource::Align::Right ? "R"
                                                                             : "C";
            columns << QStringLiteral("%1 %2 %3")
                           .arg(column.title)
                           .arg(column.widthPixels)
                           .arg(QString::fromLatin1(align));
        }
        QCOMPARE(columns,
                 QStringList({"id 0 L", "序号 60 C", "时间 150 C", "类别 150 C", "收入 100 R",
                              "支出 100 R", "收支账户 150 C", "经手人 125 C", "备注 150 L"}));
        QCOMPARE(source.rows.size(), size_t(2));
        // The second field is the row's running number, which the model adds itself; addSample()
        // gives only the id 42. The amounts appear as shown texts, 0 and 35.5.
        QCOMPARE(source.rows[1], QStringList({"42", "2", "2024-05-11 12:30:00", "餐饮", "0", "35.5",
                                              "现金", "小李", "午饭"}));
    }

    // A month of a household's records printed from the window's choices: rows coloured by the
    // row pickers, a formula column "[收入]-[支出]", the statistics row, serial numbers and page
    // numbers, as a PDF reader finds them.
    void aMonthPrintsToPdf() {
        m_ledger->fillYear();
        // Removes the two sample records, which would otherwise be counted and printed with the
        // month.
        m_list->model.clear();
        // The times are compared as text. "2024-05-31 23:59:59" sorts before "2024-05-31 24", so
        // the last day is included in full; an end of '2024-05-31' alone would drop every record
        // with a time on that day.
        RecordSet rows = m_ledger->context.ledgerDb().query(
            QStringLiteral("select id, addtime, lb, q1, q2, fl, ljr, bs from main_brov where "
                           "userid = 3 and addtime between '2024-05-01' and '2024-05-31 24' "
                           "order by addtime"));
        while (rows.next()) {
            m_list->model.appendRecord(rows.integer64("id"), rows.text("addtime"), rows.text("lb"),
                                       rows.real("q1"), rows.real("q2"), rows.text("fl"),
                                       rows.text("ljr"), rows.text("bs"));
        }
        const int records = m_list->model.rowCount();
        // At 40 rows a page this ensures at least two pages, so that the checks on page breaks and
        // on the last page mean something.
        QVERIFY(records > 60);

        QPointer<PrintPreviewSettingsWindow> window = open();
        named<QLineEdit>(*window, "titleEdit")->setText(QStringLiteral("家庭账本2024年5月收支"));
        named<QLineEdit>(*window, "remarkEdit")->setText(QStringLiteral("五月含房租与水电煤"));
        named<QComboBox>(*window, "pageNumberCombo")->setCurrentIndex(5);
        named<QComboBox>(*window, "paperCombo")->setCurrentIndex(2);
        named<QLineEdit>(*window, "rowsPerPageEdit")->setText(QStringLiteral("40"));
        named<QCheckBox>(*window, "serialCheck")->setChecked(true);
        tick(*named<QListWidget>(*window, "columnList"), QStringLiteral("备注"), false);
        named<QCheckBox>(*window, "rowColoursCheck")->click();
        pick(*window, "rowTitleColour", QColor(200, 220, 240));
        pick(*window, "rowEvenColour", QColor(240, 240, 225));
        addFormula(*window, QStringLiteral("结余"), QStringLiteral("[收入]-[支出]"));
        // Chosen before the ticks are set, because choosing it refills the sum list unticked.
        named<QRadioButton>(*window, "statisticsRadio")->click();
        auto* sums = named<QListWidget>(*window, "sumList");
        tick(*sums, QStringLiteral("收入"), true);
        tick(*sums, QStringLiteral("结余"), true);

        const std::optional<ReportRequest> request = window->makeReportRequest();
        QVERIFY(request.has_value());
        QCOMPARE(request->colourScheme, ReportRequest::Colours::ByRows);
        // Entry 0 holds the colour of the title row's picker, converted to the stored byte order.
        QCOMPARE(request->colours[0], SettingColour::fromRgb(QColor(200, 220, 240).rgb()));
        // The table is built here from the request, without pressing 打印预览, so no preview window
        // opens and the table can be written straight to a file.
        const std::optional<ReportTable> built =
            ReportBuilder::buildReportTable(ReportSourceReader::read(m_list->view), *request);
        QVERIFY(built.has_value());
        const ReportTable& table = *built;

        // The directory and the PDF in it are deleted when the test returns, so everything that
        // reads the file has to happen before that.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("五月.pdf"));
        QVERIFY(ReportPreview::writePdf(table, path));
        const int pages = pdfPages(path);
        // Division rounded up: 80 records give 119 / 40 = 2 pages, 81 give 120 / 40 = 3.
        QCOMPARE(pages, (records + 39) / 40);
        // Pages are separated by form feeds. Empty parts are skipped so that a form feed after the
        // last page does not count as one more page.
        const QStringList texts = pdfText(path).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QCOMPARE(texts.size(), pages);
        // The heading, the print date and the formula column's title have to be repeated on every
        // page, and the page numbers start at 1.
        for (int page = 0; page < pages; ++page) {
            const QString& text = texts.at(page);
            QVERIFY2(text.contains(QStringLiteral("家庭账本2024年5月收支")), qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("打印日期:2024年6月20日")));
            QVERIFY(text.contains(QStringLiteral("结余")));
            QVERIFY(text.contains(QStringLiteral("第 %1 页").arg(page + 1)));
        }
        // The salary row: 12000 income less nothing in the formula column; the last page ends
        // with the statistics row (May's one salary, nothing else earned) and the remark.
        QVERIFY2(texts.first().contains(QStringLiteral("工资 12000 0 银行卡 12000")),
                 qPrintable(texts.first()));
        const QString& last = texts.last();
        // The space after 12000 is part of the check: a longer number such as 120000 would not
        // match.
        QVERIFY2(last.contains(QStringLiteral("统 计 12000 ")), qPrintable(last));
        QVERIFY(last.contains(QStringLiteral("五月含房租与水电煤")));
        QVERIFY(last.contains(QString::number(records)));  // the last serial number
        // No June record may slip in. The print date does contain June, but it is written as
        // 2024年6月20日 and so does not match this pattern.
        QVERIFY(!last.contains(QStringLiteral("2024-06-")));

        // Page pictures are made only when this variable is set; otherwise the test ends here.
        // pdftoppm uses the last argument as a name prefix and adds the page number to it, giving
        // one PNG per page at 80 dots per inch.
        const QString shots = qEnvironmentVariable("ORLWEN_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            runTool(QStringLiteral("pdftoppm"),
                    {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), path,
                     shots + QStringLiteral("/print-preview-month")});
        }
    }
};

// Supplies main() with a QApplication and runs the private slots. The moc file is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(PrintPreviewSettingsWindowTest)
#include "PrintPreviewSettingsWindowTest.moc"
