/*
 * Exercises the free print window from opening to preview against a print.ini in a temporary
 * program directory. Each test starts without that file and with a fresh prompter; a window then
 * reads its choices from the file, and a click on the preview button writes them back before the
 * preview takes the window's place. The directory and the prompter are members shared by all the
 * tests, which is why they are reset before each one. Dialogs and messages go through the
 * prompter, so their answers have to be queued before the click that asks for them.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <memory>

#include "PrintChecks.h"
#include "Screenshot.h"
#include "ScriptedPrompter.h"
#include "core/print/PrintSource.h"
#include "core/store/IniFile.h"
#include "support/TempProgramDir.h"
#include "ui/print/FreePrintWindow.h"
#include "ui/print/ReportPreview.h"

namespace {

// A missing widget ends the run with its class and name, so callers can use the result without a
// null check.
template <typename T>
T* named(const QWidget& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) {
        qFatal("no %s named %s", T::staticMetaObject.className(), name);
    }
    return found;
}

// The cells of each row follow the order of the titles, and the same positions serve as list rows
// in tickColumn(): 1 is 时间, 2 is 收支类别.
PrintSource sampleSource() {
    PrintSource source;
    source.titles = QStringList{"序号", "时间", "收支类别", "收入", "经手人"};
    source.rows = {{"1", "2024-05-01 08:00:00", "工资", "5000.00", "小王"},
                   {"2", "2024-05-02 12:30:00", "午饭", "0.00", "小李"}};
    return source;
}

// Joins each column's text and tick into one string, such as "时间+" or "时间-", so a single
// comparison covers order, wording and state. Anything other than fully checked counts as "-".
QStringList columnTicks(const QWidget& window) {
    QStringList ticks;
    auto* list = named<QListWidget>(window, "columnList");
    for (int i = 0; i < list->count(); ++i) {
        ticks << list->item(i)->text() + (list->item(i)->checkState() == Qt::Checked ? "+" : "-");
    }
    return ticks;
}

// The row must exist in the list, because item() returns null outside its range.
void tickColumn(const QWidget& window, int row, bool ticked) {
    named<QListWidget>(window, "columnList")
        ->item(row)
        ->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

}  // namespace

// The free print window: its controls and defaults, the choices kept in print.ini, 全选, the
// title font chooser, the preview it hides behind, and the message when no column is ticked.
class FreePrintWindowTest : public QObject {
    Q_OBJECT
private:
    TempProgramDir m_program;
    ScriptedPrompter m_prompter;

    // The name is appended without a separator, so dataDir() has to end with one for the file to
    // lie inside that directory.
    QString printIni() const { return m_program.dataDir() + QStringLiteral("print.ini"); }
    // The caller owns the window. An unexposed window only gives a warning here, because QVERIFY
    // contains a plain return and cannot be used in a function that returns a value.
    std::unique_ptr<FreePrintWindow> open() {
        auto window = std::make_unique<FreePrintWindow>(
            sampleSource(), QStringLiteral("打印本页设置"), QStringLiteral("Orlwen记账本"),
            printIni(), m_prompter);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) {
            qWarning("window not exposed");
        }
        return window;
    }

private slots:
    // Qt Test runs this before each test function. The directory is created first so that
    // print.ini can be written later; removing a file that does not exist merely returns false.
    // The new prompter drops messages and queued answers left by the test before.
    void init() {
        QDir().mkpath(m_program.dataDir());
        QFile::remove(printIni());
        m_prompter = ScriptedPrompter();
    }

    // Without print.ini: the default print title, 黑体 22, A4 landscape, row height 100, line
    // style 1, every column ticked and both check boxes unticked.
    void aFreshInstallationShowsTheDefaults() {
        auto window = open();
        QCOMPARE(window->windowTitle(), QStringLiteral("打印本页设置"));
        QVERIFY(!window->isModal());
        QCOMPARE(columnTicks(*window),
                 QStringList({"序号+", "时间+", "收支类别+", "收入+", "经手人+"}));
        QCOMPARE(named<QLineEdit>(*window, "titleEdit")->text(), QStringLiteral("Orlwen记账本"));
        QCOMPARE(named<QLineEdit>(*window, "titleFontEdit")->text(), QStringLiteral("黑体,22"));
        auto* paper = named<QComboBox>(*window, "paperCombo");
        QCOMPARE(paper->currentText(), QStringLiteral("#A4纸"));
        auto* orientation = named<QComboBox>(*window, "orientationCombo");
        QCOMPARE(orientation->currentText(), QStringLiteral("#横向"));
        QCOMPARE(named<QLineEdit>(*window, "rowHeightEdit")->text(), QStringLiteral("100"));
        // Rows per page and font size may stay blank, so their default is an empty text and not a
        // number.
        QCOMPARE(named<QLineEdit>(*window, "rowsPerPageEdit")->text(), QString());
        QCOMPARE(named<QLineEdit>(*window, "fontSizeEdit")->text(), QString());
        QVERIFY(named<QRadioButton>(*window, "lineStyle1")->isChecked());
        QVERIFY(!named<QCheckBox>(*window, "saveCheck")->isChecked());
        QVERIFY(!named<QCheckBox>(*window, "selectAllCheck")->isChecked());
        // The progress label exists from the start with its text set, but stays hidden until it is
        // needed.
        QVERIFY(!named<QLabel>(*window, "progressLabel")->isVisible());
        QCOMPARE(named<QLabel>(*window, "progressLabel")->text(),
                 QStringLiteral("正在生成打印预览>>"));

        // Text and item data are joined so that one comparison fixes wording, order and number:
        // "#A4纸" with data 2 gives "#A4纸2". The paper numbers start at 1, so they are one more
        // than the combo index.
        QStringList papers;
        for (int i = 0; i < paper->count(); ++i) {
            papers << paper->itemText(i) + QString::number(paper->itemData(i).toInt());
        }
        QCOMPARE(papers, QStringList({"#A3纸1", "#A4纸2", "#A5纸3", "#B4纸4", "#B5纸5", "#四开6",
                                      "#十六开7", "#三十二开8"}));
        // Unlike the paper numbers, the orientation data start at 0 and equal the index.
        QCOMPARE(orientation->itemText(0) + QString::number(orientation->itemData(0).toInt()) +
                     orientation->itemText(1) + QString::number(orientation->itemData(1).toInt()),
                 QStringLiteral("#纵向0#横向1"));
        // A text may sit on a label, a group box or a button, so all three kinds go into one list.
        // QAbstractButton covers push buttons, check boxes and radio buttons alike, and their
        // texts keep the "&" of the shortcut.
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
        for (const char* text : {"打印列选择", "全选", "打印标题", "标题字体", ">>", "打印纸型",
                                 "打印方向", "每页行数", "线条类别:", "字体大小:", "(可为空)",
                                 "行高", "保存配置", "打印预览(&P)", "取消(&E)"}) {
            QVERIFY2(texts.contains(QString::fromUtf8(text)), text);
        }
        // The line styles are told apart by a picture, so the icon is checked instead of a text.
        for (int style = 1; style <= 4; ++style) {
            const QString name = QStringLiteral("lineStyle%1").arg(style);
            QVERIFY(!window->findChild<QRadioButton*>(name)->icon().isNull());
        }
        QVERIFY(window->width() >= 414 && window->height() >= 283);
        saveScreenshot(*window, QStringLiteral("free-print-window"));
        const QStringList cut = cutTexts(*window);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

    // Saved choices come back the next time, except the title, which the caller's replaces.
    // The preview hides the window, and closing the preview closes the window.
    void savedChoicesComeBackAndThePreviewReplacesTheWindow() {
        {
            // Each field set here is moved off its default, for example A4 to A3 and row height
            // 100 to 80. The second window can therefore show these values only by reading them
            // from print.ini.
            auto window = open();
            named<QLineEdit>(*window, "titleEdit")->setText(QStringLiteral("五月"));
            named<QComboBox>(*window, "paperCombo")->setCurrentIndex(0);
            named<QComboBox>(*window, "orientationCombo")->setCurrentIndex(0);
            QTest::keyClicks(named<QLineEdit>(*window, "rowsPerPageEdit"), QStringLiteral("30"));
            QTest::mouseClick(named<QRadioButton>(*window, "lineStyle3"), Qt::LeftButton);
            QTest::keyClicks(named<QLineEdit>(*window, "fontSizeEdit"), QStringLiteral("35"));
            // This field already holds 100, so the text is replaced; typed keys would be added to
            // it, as they are in the two fields that start empty.
            named<QLineEdit>(*window, "rowHeightEdit")->setText(QStringLiteral("80"));
            tickColumn(*window, 1, false);
            // The box has to be ticked before the preview click, since that click is what writes
            // the choices.
            named<QCheckBox>(*window, "saveCheck")->setChecked(true);

            // With this attribute the window deletes itself when closed, so the unique_ptr must
            // give up ownership below or the window would be deleted twice. The QPointer turns
            // null on deletion and lets the test observe it.
            window->setAttribute(Qt::WA_DeleteOnClose);
            QPointer<FreePrintWindow> watched = window.release();
            named<QPushButton>(*watched, "previewButton")->click();
            QVERIFY(m_prompter.shown.isEmpty());
            QVERIFY(!watched->isVisible());
            // No override cursor may remain once the preview is up, or the whole application would
            // keep showing it.
            QVERIFY(QApplication::overrideCursor() == nullptr);
            QCOMPARE(openPreviews().size(), qsizetype(1));
            ReportPreview* preview = openPreviews().first();
            QCOMPARE(preview, watched->preview());
            QCOMPARE(preview->windowTitle(), QStringLiteral("打印预览"));
            QVERIFY(!preview->isModal());
            preview->close();
            // Deletion on close is deferred to the event loop, so the check has to be retried
            // while events are processed.
            QTRY_VERIFY(watched.isNull());
        }
        // The title is written to the file like the other choices, even though the next window
        // shows the caller's title instead.
        QCOMPARE(IniFile(printIni())
                     .value(QStringLiteral("高级表格打印"), QStringLiteral("标题"), QString()),
                 QStringLiteral("五月"));

        auto window = open();
        QCOMPARE(named<QLineEdit>(*window, "titleEdit")->text(), QStringLiteral("Orlwen记账本"));
        QCOMPARE(named<QComboBox>(*window, "paperCombo")->currentText(), QStringLiteral("#A3纸"));
        QCOMPARE(named<QComboBox>(*window, "orientationCombo")->currentText(),
                 QStringLiteral("#纵向"));
        QCOMPARE(named<QLineEdit>(*window, "rowsPerPageEdit")->text(), QStringLiteral("30"));
        QVERIFY(named<QRadioButton>(*window, "lineStyle3")->isChecked());
        QVERIFY(!named<QRadioButton>(*window, "lineStyle1")->isChecked());
        QCOMPARE(named<QLineEdit>(*window, "fontSizeEdit")->text(), QStringLiteral("35"));
        QCOMPARE(named<QLineEdit>(*window, "rowHeightEdit")->text(), QStringLiteral("80"));
        QCOMPARE(columnTicks(*window),
                 QStringList({"序号+", "时间-", "收支类别+", "收入+", "经手人+"}));
        QVERIFY(named<QCheckBox>(*window, "saveCheck")->isChecked());
    }

    // The window, and the preview it opens, stand centred on the window that opened them.
    void opensCentredOnItsOwner() {
        // The owner in the middle of the screen, so that the large preview fits it centred.
        QWidget owner;
        // The margin of 100 on every side keeps the owner's centre on that of the available area:
        // 1920x1080 would leave 1720x880.
        owner.setGeometry(
            QGuiApplication::primaryScreen()->availableGeometry().adjusted(100, 100, -100, -100));
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        // Adds the horizontal and vertical distance between the two frame centres, so 2 across and
        // 1 down give 3. Frames are compared, not client areas, so title bars and borders count.
        // The limit of 4 used below leaves room for rounding to whole pixels.
        const auto offCentre = [&owner](const QWidget& window) {
            return (window.frameGeometry().center() - owner.frameGeometry().center())
                .manhattanLength();
        };
        QPointer<FreePrintWindow> window =
            new FreePrintWindow(sampleSource(), QStringLiteral("打印本页设置"),
                                QStringLiteral("Orlwen记账本"), printIni(), m_prompter, &owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.data()));
        QVERIFY2(offCentre(*window) <= 4, qPrintable(QString::number(offCentre(*window))));
        named<QPushButton>(*window, "previewButton")->click();
        // The preview is held weakly as well, since it may be gone once it has been closed.
        QPointer<ReportPreview> preview = window->preview();
        QVERIFY(preview);
        QVERIFY(QTest::qWaitForWindowExposed(preview.data()));
        QVERIFY2(offCentre(*preview) <= 4, qPrintable(QStringLiteral("%1 %2,%3 %4x%5")
                                                          .arg(offCentre(*preview))
                                                          .arg(preview->x())
                                                          .arg(preview->y())
                                                          .arg(preview->width())
                                                          .arg(preview->height())));
        preview->close();
        // Closing the preview closes the window, which then deletes itself. Waiting for this here
        // makes sure it happens while the owner still exists.
        QTRY_VERIFY(window.isNull());
    }

    // With no column ticked: the message, and the window stays without a preview.
    void noTickedColumnTellsAndOpensNoPreview() {
        auto window = open();
        // The five rows match the five titles of sampleSource(); one left ticked would let the
        // preview open.
        for (int i = 0; i < 5; ++i) {
            tickColumn(*window, i, false);
        }
        named<QPushButton>(*window, "previewButton")->click();
        QCOMPARE(m_prompter.shown.size(), qsizetype(1));
        const ScriptedPrompter::Shown& shown = m_prompter.shown.first();
        QCOMPARE(shown.title, QStringLiteral("Orlwen提醒您："));
        QCOMPARE(shown.text, QStringLiteral("当前没有可打印的内容，请选择要打印的列。"));
        QCOMPARE(shown.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(shown.icon, Prompter::Icon::None);
        // The preview would have opened inside the click.
        QVERIFY(openPreviews().isEmpty());
        QVERIFY(window->preview() == nullptr);
        QVERIFY(window->isVisible());
        QVERIFY(!named<QLabel>(*window, "progressLabel")->isVisible());
        // The refused click must leave nothing of the busy state behind, neither the progress
        // label nor an override cursor.
        QVERIFY(QApplication::overrideCursor() == nullptr);
        // Unticked 保存配置 wrote that switch alone.
        const IniFile ini(printIni());
        QCOMPARE(ini.value(QStringLiteral("高级表格打印"), QStringLiteral("保存配置"), QString()),
                 QStringLiteral("假"));
        // The marker default tells an absent key from one stored with an empty value, which an
        // empty default could not do.
        QCOMPARE(ini.value(QStringLiteral("高级表格打印"), QStringLiteral("打印字段"),
                           QStringLiteral("<missing>")),
                 QStringLiteral("<missing>"));
    }

    void selectAllTicksAndUnticksEveryColumn() {
        auto window = open();
        // One column is unticked first, so that 全选 starts from a mixed list and has something to
        // change.
        tickColumn(*window, 2, false);
        auto* selectAll = named<QCheckBox>(*window, "selectAllCheck");
        // The click is aimed at the left edge, where the check box has its indicator. The default
        // position is the widget's centre, which can fall outside the clickable part when the
        // widget is wider than its text.
        QTest::mouseClick(selectAll, Qt::LeftButton, {}, QPoint(5, selectAll->height() / 2));
        QVERIFY(selectAll->isChecked());
        QCOMPARE(columnTicks(*window),
                 QStringList({"序号+", "时间+", "收支类别+", "收入+", "经手人+"}));
        // The second click clears every column and does not bring back the mixed state from before
        // the first.
        QTest::mouseClick(selectAll, Qt::LeftButton, {}, QPoint(5, selectAll->height() / 2));
        QCOMPARE(columnTicks(*window),
                 QStringList({"序号-", "时间-", "收支类别-", "收入-", "经手人-"}));
    }

    // ">>" shows the font dialog (its own title) with the font shown and writes back face and
    // size; a cancelled dialog leaves the text.
    void fontButtonWritesTheChosenFace() {
        auto window = open();
        // The answer has to be queued before the click, because the dialog is answered while the
        // click is being handled.
        m_prompter.queueFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 30));
        auto* button = named<QPushButton>(*window, "fontButton");
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(m_prompter.asked.size(), 1);
        QCOMPARE(m_prompter.asked[0].dialog, ScriptedPrompter::Dialog::Font);
        QCOMPARE(m_prompter.asked[0].title, QString());
        // The text "黑体,22" is split into face and size to preset the dialog.
        QCOMPARE(m_prompter.asked[0].font.family(), QStringLiteral("黑体"));
        QCOMPARE(m_prompter.asked[0].font.pointSize(), 22);
        auto* edit = named<QLineEdit>(*window, "titleFontEdit");
        QCOMPARE(edit->text(), QStringLiteral("WenQuanYi Micro Hei,30"));
        // An empty optional stands for a cancelled dialog.
        m_prompter.queueFont(std::nullopt);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(m_prompter.asked.size(), 2);
        // The second dialog starts at 30, not 22, so the font offered follows the current choice
        // and not the default.
        QCOMPARE(m_prompter.asked[1].font.pointSize(), 30);
        QCOMPARE(edit->text(), QStringLiteral("WenQuanYi Micro Hei,30"));
    }
};

QTEST_MAIN(FreePrintWindowTest)
#include "FreePrintWindowTest.moc"
