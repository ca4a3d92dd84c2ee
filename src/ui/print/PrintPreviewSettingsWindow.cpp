/*
 * Lets the user set up a printed report of a table view, keeps the choices between uses if asked
 * to, and turns them into a preview. Ticks of columns, sums and colour boxes live in m_rules: a
 * handler writes the change there, then the affected controls are redrawn from it with their
 * signals blocked, so that a redraw does not come back as a new change. showConfig() and
 * chosenConfig() carry the kept settings to and from the controls. showPreview() ends the path:
 * save, check, read the source, build the table, open the preview, close.
 */
#include "ui/print/PrintPreviewSettingsWindow.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "core/print/PrintSettingsRules.h"
#include "core/print/ReportBuilder.h"
#include "core/print/ReportTable.h"
#include "core/settings/SettingColour.h"
#include "core/startup/AppContext.h"
#include "ui/common/Prompter.h"
#include "ui/print/FormulaColumnWindow.h"
#include "ui/print/ReportPreview.h"
#include "ui/print/ReportSourceReader.h"
#include "ui/print/WindowPlacement.h"

namespace {

// The smallest size the window opens with; the constructor goes above it when the controls need
// more room.
constexpr int kClientWidth = 613;
constexpr int kClientHeight = 432;
// Styles are numbered from 1, and the number serves both as the radio button's id and as the
// argument of lineStylePicture().
constexpr int kLineStyles = 4;
// Margins and spacing kept small: many controls share a small client area.
constexpr int kMargin = 6;
constexpr int kSpacing = 4;
const QSize kPickerIcon(30, 12);
const QSize kPickerButton(42, 20);
const QSize kLineStyleIcon(26, 18);

// The position in this array is the combo box index, which chosenConfig() stores as the paper.
// Reordering or inserting entries changes what already kept settings mean; 0 is the default paper.
const char16_t* const kPapers[] = {u"默认纸",
                                   u"A3纸(297x420毫米)",
                                   u"A4纸(210x297毫米)",
                                   u"A5纸(148x210毫米)",
                                   u"B4纸(250x354毫米)",
                                   u"B5纸(182x257毫米)",
                                   u"四开(215x275毫米)",
                                   u"十六开(146x215毫米)",
                                   u"三十二开(97x151毫米)"};
// As with the papers, the position is the stored value, and 0 prints no page number.
const char16_t* const kPageNumberPositions[] = {u"无页号", u"上左", u"上中", u"上右",
                                                u"下左",   u"下中", u"下右"};
// The label, name, button and colour arrays share one index: 0 for the title line, 1 for odd and 2
// for even ones.
const char16_t* const kRowPickerLabels[] = {u"标题行颜色:", u"奇数行颜色:", u"偶数行颜色:"};
const char16_t* const kColumnPickerLabels[] = {u"标题行颜色:", u"奇数列颜色:", u"偶数列颜色:"};
const char* const kRowPickerNames[] = {"rowTitleColour", "rowOddColour", "rowEvenColour"};
const char* const kColumnPickerNames[] = {"columnTitleColour", "columnOddColour",
                                          "columnEvenColour"};

// A small table drawn with the lines of a line style: 1 every inner line, 2 no vertical lines,
// 3 rows ruled under a title row without vertical lines, 4 only vertical lines.
QPixmap lineStylePicture(int style) {
    QPixmap picture(kLineStyleIcon);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    // drawRect() with a one-pixel pen covers one pixel more than the given width and height. In
    // the 26x18 icon the 23x15 frame therefore spans x 1 to 24 and y 1 to 16, which leaves a white
    // pixel on every side.
    const QRect frame(1, 1, kLineStyleIcon.width() - 3, kLineStyleIcon.height() - 3);
    painter.drawRect(frame);
    const int rows = 4;
    const int columns = 3;
    // Fractions are kept so that the lines spread evenly: 15 / 4 gives rows of 3.75 pixels, where
    // whole numbers would leave a taller last row.
    const double rowHeight = frame.height() / double(rows);
    const double columnWidth = frame.width() / double(columns);
    const bool horizontal = style == 1 || style == 3;
    const bool vertical = style == 1 || style == 4;
    // The column-title row keeps its frame in every style.
    painter.drawLine(QPointF(frame.left(), frame.top() + rowHeight),
                     QPointF(frame.right(), frame.top() + rowHeight));
    // Starts at 2 because the line under row 1 has just been drawn for every style. Styles 1 and 3
    // get the lines at 2 and 3; for styles 2 and 4 the condition stops the loop at once.
    for (int r = 2; r < rows && horizontal; ++r) {
        painter.drawLine(QPointF(frame.left(), frame.top() + r * rowHeight),
                         QPointF(frame.right(), frame.top() + r * rowHeight));
    }
    for (int c = 1; c < columns && vertical; ++c) {
        painter.drawLine(QPointF(frame.left() + c * columnWidth, frame.top()),
                         QPointF(frame.left() + c * columnWidth, frame.bottom()));
    }
    return picture;
}

// Takes the colour in the form the settings hold it, which has to go through SettingColour before
// QColor can use it. The grey border keeps a white or very light colour visible on the button.
QPixmap colourPicture(int bgr) {
    QPixmap picture(kPickerIcon);
    picture.fill(QColor::fromRgb(SettingColour::toRgb(bgr)));
    QPainter painter(&picture);
    painter.setPen(Qt::darkGray);
    painter.drawRect(0, 0, kPickerIcon.width() - 1, kPickerIcon.height() - 1);
    return picture;
}

// The item has no owner until the caller adds it to a list, which then deletes it. The tick is set
// before that, while no list can report it as a change.
QListWidgetItem* checkableItem(const QString& text, bool ticked) {
    auto* item = new QListWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    return item;
}

// Whether a print preview window is open anywhere in the program.
bool previewIsOpen() {
    // A preview is recognised by its window title, so another visible top-level window with the
    // same title would count as one. Hidden previews do not count.
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget* window) {
        return window->isVisible() && window->windowTitle() == ReportPreview::kTitle;
    });
}

}  // namespace

PrintPreviewSettingsWindow::PrintPreviewSettingsWindow(AppContext& context, Prompter& prompter,
                                                       const QTableView& source, QWidget* parent)
    : QWidget(parent, Qt::Window), m_context(context), m_prompter(prompter), m_source(&source) {
    // The window deletes itself when closed, so it has to be created with new and must not be used
    // after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kTitle);
    // The title font and its colour start from this default in each new window, since
    // chosenConfig() does not include them.
    QFont titleFont(QStringLiteral("宋体"), 20);
    titleFont.setBold(true);
    m_titleFont = {titleFont, QColor(Qt::black)};

    // The controls have to exist before the size is worked out, because minimumSizeHint() comes
    // from their layout.
    buildControls();
    // The lists take what the fixed controls leave of the client area.
    resize(std::max(kClientWidth, minimumSizeHint().width()),
           std::max(kClientHeight, minimumSizeHint().height()));
    // Done after the resize, since centring depends on the final size.
    WindowPlacement::centreOnOwner(*this);

    // One print at a time: while a print preview is open the window opens without content.
    if (previewIsOpen()) {
        // The lists stay empty and the kept settings are not read. The controls still get default
        // values, and the state set in m_rules here is what showPreview() asks before it saves.
        m_rules.openEmpty();
        showConfig(ReportConfig{});
        return;
    }
    fillFromSource();
    const ReportConfigLoad loaded = loadReportConfig(m_context.dataDir());
    // Shown whatever the load status is, so the controls hold defined values before any message
    // appears.
    showConfig(loaded.config);
    // The file exists only because the user chose to keep the settings.
    m_saveCheck->setChecked(loaded.status == ReportConfigLoad::Status::Loaded);
    if (loaded.status == ReportConfigLoad::Status::Unreadable) {
        m_prompter.prompt(this, Prompter::Icon::Error, kNoticeTitle, kFileLostText,
                          QMessageBox::Ok);
    }
}

// Creates the controls and connects them but fills in no settings; fillFromSource() and
// showConfig() do that afterwards and rely on every control being there.
void PrintPreviewSettingsWindow::buildControls() {
    // The columns to print.
    m_columnList = new QListWidget(this);
    m_columnList->setObjectName(QStringLiteral("columnList"));
    // itemChanged also fires for changes made by code, not just for clicks, which is why
    // fillFromSource() blocks the list's signals.
    connect(m_columnList, &QListWidget::itemChanged, this,
            &PrintPreviewSettingsWindow::columnTickChanged);
    auto* columnsBox = new QVBoxLayout;
    columnsBox->addWidget(new QLabel(QStringLiteral("选择要打印的列:"), this));
    columnsBox->addWidget(m_columnList, 1);

    // Title, date and remark.
    m_titleEdit = new QLineEdit(this);
    m_titleEdit->setObjectName(QStringLiteral("titleEdit"));
    auto* titleFontButton = new QPushButton(QStringLiteral("标题字体"), this);
    titleFontButton->setObjectName(QStringLiteral("titleFontButton"));
    connect(titleFontButton, &QPushButton::clicked, this,
            &PrintPreviewSettingsWindow::chooseTitleFont);
    m_dateEdit = new QLineEdit(this);
    m_dateEdit->setObjectName(QStringLiteral("dateEdit"));
    m_remarkEdit = new QLineEdit(this);
    m_remarkEdit->setObjectName(QStringLiteral("remarkEdit"));
    auto* texts = new QGridLayout;
    texts->addWidget(new QLabel(QStringLiteral("打印标题:"), this), 0, 0);
    texts->addWidget(m_titleEdit, 0, 1);
    texts->addWidget(titleFontButton, 0, 2);
    texts->addWidget(new QLabel(QStringLiteral("打印日期:"), this), 1, 0);
    texts->addWidget(m_dateEdit, 1, 1, 1, 2);
    texts->addWidget(new QLabel(QStringLiteral("备注:"), this), 2, 0);
    texts->addWidget(m_remarkEdit, 2, 1, 1, 2);

    // Paper and orientation.
    m_paperCombo = new QComboBox(this);
    m_paperCombo->setObjectName(QStringLiteral("paperCombo"));
    // The list drops down as wide as its entries; the closed box fits the narrow column.
    m_paperCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_paperCombo->setMinimumContentsLength(10);
    // Added in array order, so that the combo box index equals the paper number.
    for (const char16_t* paper : kPapers) {
        m_paperCombo->addItem(QString::fromUtf16(paper));
    }
    m_portraitRadio = new QRadioButton(QStringLiteral("纵向"), this);
    m_portraitRadio->setObjectName(QStringLiteral("portraitRadio"));
    m_landscapeRadio = new QRadioButton(QStringLiteral("横向"), this);
    m_landscapeRadio->setObjectName(QStringLiteral("landscapeRadio"));
    auto* paperGroup = new QGroupBox(QStringLiteral("纸张设置:"), this);
    paperGroup->setObjectName(QStringLiteral("paperGroup"));
    auto* paperLayout = new QGridLayout(paperGroup);
    paperLayout->addWidget(new QLabel(QStringLiteral("纸张:"), paperGroup), 0, 0);
    paperLayout->addWidget(m_paperCombo, 0, 1, 1, 2);
    // Adding the two radio buttons to this layout makes the group box their parent. Radio buttons
    // exclude one another among siblings, so this pair stays independent of the line style and
    // totals buttons.
    paperLayout->addWidget(m_portraitRadio, 1, 1);
    paperLayout->addWidget(m_landscapeRadio, 1, 2);
    paperLayout->setContentsMargins(kMargin, kSpacing, kMargin, kSpacing);
    paperLayout->setSpacing(kSpacing);
    paperLayout->setColumnStretch(1, 1);
    paperLayout->setColumnStretch(2, 1);

    // Line styles, each shown by a picture.
    auto* lineGroup = new QGroupBox(QStringLiteral("线条类别:"), this);
    lineGroup->setObjectName(QStringLiteral("lineGroup"));
    auto* lineLayout = new QHBoxLayout(lineGroup);
    lineLayout->setContentsMargins(kMargin, kSpacing, kMargin, kSpacing);
    // The ids given here are the style numbers, so checkedId() can go into the report request
    // without a lookup.
    m_lineStyles = new QButtonGroup(this);
    for (int style = 1; style <= kLineStyles; ++style) {
        auto* radio = new QRadioButton(lineGroup);
        radio->setObjectName(QStringLiteral("lineStyle%1").arg(style));
        radio->setIcon(lineStylePicture(style));
        radio->setIconSize(kLineStyleIcon);
        m_lineStyles->addButton(radio, style);
        lineLayout->addWidget(radio);
    }
    // Line style is not part of the kept settings, so each window starts with style 1.
    m_lineStyles->button(1)->setChecked(true);

    // Page numbers, rows per page, body font size.
    m_pageNumberCombo = new QComboBox(this);
    m_pageNumberCombo->setObjectName(QStringLiteral("pageNumberCombo"));
    for (const char16_t* position : kPageNumberPositions) {
        m_pageNumberCombo->addItem(QString::fromUtf16(position));
    }
    // Rows per page and font size are held as text, in the controls and in the config alike, so
    // that an empty field stays distinct from a number.
    m_rowsPerPageEdit = new QLineEdit(this);
    m_rowsPerPageEdit->setObjectName(QStringLiteral("rowsPerPageEdit"));
    m_fontSizeEdit = new QLineEdit(this);
    m_fontSizeEdit->setObjectName(QStringLiteral("fontSizeEdit"));
    auto* numbers = new QGridLayout;
    numbers->addWidget(new QLabel(QStringLiteral("页号位置:"), this), 0, 0);
    numbers->addWidget(m_pageNumberCombo, 0, 1, 1, 2);
    numbers->addWidget(new QLabel(QStringLiteral("每页行数:"), this), 1, 0);
    numbers->addWidget(m_rowsPerPageEdit, 1, 1);
    numbers->addWidget(new QLabel(QStringLiteral("(空为自动分页)"), this), 1, 2);
    numbers->addWidget(new QLabel(QStringLiteral("字体大小:"), this), 2, 0);
    numbers->addWidget(m_fontSizeEdit, 2, 1);
    numbers->addWidget(new QLabel(QStringLiteral("(可为空)"), this), 2, 2);

    m_serialCheck = new QCheckBox(QStringLiteral("增加序号列"), this);
    m_serialCheck->setObjectName(QStringLiteral("serialCheck"));
    m_saveCheck = new QCheckBox(QStringLiteral("保存配置"), this);
    m_saveCheck->setObjectName(QStringLiteral("saveCheck"));
    auto* checks = new QHBoxLayout;
    checks->addWidget(m_serialCheck);
    checks->addWidget(m_saveCheck);
    checks->addStretch(1);

    auto* middle = new QVBoxLayout;
    middle->addLayout(texts);
    middle->addWidget(paperGroup);
    middle->addWidget(lineGroup);
    middle->addLayout(numbers);
    middle->addLayout(checks);
    middle->addStretch(1);

    // Formula columns.
    m_formulaList = new QListWidget(this);
    m_formulaList->setObjectName(QStringLiteral("formulaList"));
    m_formulaList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_formulaList->setContextMenuPolicy(Qt::CustomContextMenu);
    m_formulaMenu = new QMenu(this);
    QAction* deleteAction = m_formulaMenu->addAction(QStringLiteral("删除"));
    deleteAction->setObjectName(QStringLiteral("deleteFormulaAction"));
    // The action carries no item: deleteFormulaColumn() goes by the list's selection and shows a
    // message when nothing is selected.
    connect(deleteAction, &QAction::triggered, this,
            &PrintPreviewSettingsWindow::deleteFormulaColumn);
    connect(m_formulaList, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // For a scrolling widget such as this list the position is relative to the viewport, so
        // the viewport has to map it; mapping from the list itself would be off by its frame.
        m_formulaMenu->popup(m_formulaList->viewport()->mapToGlobal(pos));
    });
    auto* addButton = new QPushButton(QStringLiteral("添加"), this);
    addButton->setObjectName(QStringLiteral("addFormulaButton"));
    connect(addButton, &QPushButton::clicked, this, &PrintPreviewSettingsWindow::addFormulaColumn);
    auto* formulaHead = new QHBoxLayout;
    formulaHead->addWidget(new QLabel(QStringLiteral("添加自定义列:"), this));
    formulaHead->addStretch(1);
    formulaHead->addWidget(addButton);

    auto* previewButton = new QPushButton(QStringLiteral("打印预览"), this);
    previewButton->setObjectName(QStringLiteral("previewButton"));
    previewButton->setDefault(true);
    connect(previewButton, &QPushButton::clicked, this, &PrintPreviewSettingsWindow::showPreview);
    auto* cancelButton = new QPushButton(QStringLiteral("取消"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    // Closes without saving: settings are written in showPreview() alone.
    connect(cancelButton, &QPushButton::clicked, this, &QWidget::close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(previewButton);
    buttons->addWidget(cancelButton);

    auto* right = new QVBoxLayout;
    right->addWidget(buildColourGroup());
    right->addWidget(buildTotalsGroup(), 1);
    right->addLayout(formulaHead);
    right->addWidget(m_formulaList, 1);
    right->addLayout(buttons);

    // The nested layouts and the widgets in them come under the window's own layout here; a layout
    // that is not added below would leave its widgets unplaced.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(kMargin);
    for (QVBoxLayout* column : {columnsBox, middle, right}) {
        column->setSpacing(kSpacing);
    }
    for (QGridLayout* grid : {texts, numbers}) {
        grid->setSpacing(kSpacing);
    }
    // Spare width is shared 3 : 5 : 5, so the column list grows more slowly than the two parts
    // full of controls.
    layout->addLayout(columnsBox, 3);
    layout->addLayout(middle, 5);
    layout->addLayout(right, 5);
}

// The four boxes and six colour buttons follow m_rules. Ticking a box goes through
// colourChoiceToggled(), which records it and then redraws all the boxes and the enabled state of
// the buttons.
QWidget* PrintPreviewSettingsWindow::buildColourGroup() {
    auto* group = new QGroupBox(QStringLiteral("背景颜色设置:"), this);
    group->setObjectName(QStringLiteral("colourGroup"));
    // All four boxes share one handler and pass themselves along, so the handler can tell them
    // apart. toggled also fires when code changes the tick, so showColourChoice() has to block it.
    const auto check = [this, group](const QString& text, const char* name) {
        auto* box = new QCheckBox(text, group);
        box->setObjectName(QString::fromLatin1(name));
        connect(box, &QCheckBox::toggled, this,
                [this, box](bool ticked) { colourChoiceToggled(box, ticked); });
        return box;
    };
    m_defaultColoursCheck = check(QStringLiteral("默认色"), "defaultColoursCheck");
    m_builtInColoursCheck = check(QStringLiteral("自带配色"), "builtInColoursCheck");
    m_rowColoursCheck = check(QStringLiteral("自定义行"), "rowColoursCheck");
    m_columnColoursCheck = check(QStringLiteral("自定义列"), "columnColoursCheck");

    auto* layout = new QGridLayout(group);
    layout->setContentsMargins(kMargin, kSpacing, kMargin, kSpacing);
    layout->setHorizontalSpacing(kSpacing);
    layout->setVerticalSpacing(2);
    layout->addWidget(m_defaultColoursCheck, 0, 0, 1, 2);
    layout->addWidget(m_builtInColoursCheck, 0, 2, 1, 2);
    layout->addWidget(m_rowColoursCheck, 1, 0, 1, 2);
    layout->addWidget(m_columnColoursCheck, 1, 2, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("----- 自定义行 -----"), group), 2, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("------ 自定义列 ------"), group), 2, 2, 1, 2);
    // Grid rows 0 to 2 hold the boxes and headings, so picker i goes in row 3 + i. Row colours
    // take columns 0 and 1, column colours 2 and 3: the odd-column picker (i = 1) has its label at
    // row 4, column 2 and its button at column 3.
    for (int i = 0; i < 3; ++i) {
        for (const bool rows : {true, false}) {
            const int column = rows ? 0 : 2;
            const QString label =
                QString::fromUtf16(rows ? kRowPickerLabels[i] : kColumnPickerLabels[i]);
            auto* button = new QPushButton(group);
            button->setObjectName(
                QString::fromLatin1(rows ? kRowPickerNames[i] : kColumnPickerNames[i]));
            button->setIconSize(kPickerIcon);
            button->setFixedSize(kPickerButton);
            // The button shows just a colour, so the label text is given to screen readers as its
            // name.
            button->setAccessibleName(label);
            // Stays disabled until showColourChoice() enables it according to the rules.
            button->setEnabled(false);
            // Captured by value, because the loop variables are gone by the time the button is
            // clicked.
            connect(button, &QPushButton::clicked, this,
                    [this, rows, i] { chooseColour(rows, i); });
            (rows ? m_rowPickers : m_columnPickers)[static_cast<size_t>(i)] = button;
            layout->addWidget(new QLabel(label, group), 3 + i, column);
            layout->addWidget(button, 3 + i, column + 1);
        }
    }
    return group;
}

// The sum list is usable only while statistics are chosen. Its ticks are not cleared when another
// option is picked; makeReportRequest() simply does not read them then.
QWidget* PrintPreviewSettingsWindow::buildTotalsGroup() {
    auto* group = new QGroupBox(QStringLiteral("合计/统计行:"), this);
    group->setObjectName(QStringLiteral("totalsGroup"));
    m_noTotalsRadio = new QRadioButton(QStringLiteral("不打印"), group);
    m_noTotalsRadio->setObjectName(QStringLiteral("noTotalsRadio"));
    m_countRadio = new QRadioButton(QStringLiteral("打印合计"), group);
    m_countRadio->setObjectName(QStringLiteral("countRadio"));
    m_statisticsRadio = new QRadioButton(QStringLiteral("打印统计"), group);
    m_statisticsRadio->setObjectName(QStringLiteral("statisticsRadio"));
    m_sumList = new QListWidget(group);
    m_sumList->setObjectName(QStringLiteral("sumList"));
    m_noTotalsRadio->setChecked(true);
    m_sumList->setEnabled(false);
    // The row in the sum list is the index m_rules knows the entry by, so the list must show the
    // entries in the order sumList() gives them.
    connect(m_sumList, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        m_rules.setSumTicked(m_sumList->row(item), item->checkState() == Qt::Checked);
    });
    // clicked is used here instead of toggled, so that only the user's choice runs these handlers
    // and not the setChecked() above.
    connect(m_noTotalsRadio, &QRadioButton::clicked, this,
            [this] { m_sumList->setEnabled(false); });
    connect(m_countRadio, &QRadioButton::clicked, this, [this] { m_sumList->setEnabled(false); });
    // clicked also fires when the button is already chosen, so another click refills the list
    // again. The formula names are passed in because m_rules does not read m_formulas itself.
    connect(m_statisticsRadio, &QRadioButton::clicked, this, [this] {
        m_sumList->setEnabled(true);
        m_rules.refillSumList(m_formulas.names());
        showSumList();
    });

    auto* radios = new QHBoxLayout;
    radios->addWidget(m_noTotalsRadio);
    radios->addWidget(m_countRadio);
    radios->addWidget(m_statisticsRadio);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(kMargin, kSpacing, kMargin, kMargin);
    layout->setSpacing(kSpacing);
    layout->addLayout(radios);
    layout->addWidget(m_sumList, 1);
    return group;
}

void PrintPreviewSettingsWindow::fillFromSource() {
    // Has to come first: the column list and the sum list below are both read back from m_rules.
    m_rules.setColumns(ReportSourceReader::columnTitles(*m_source));
    {
        // Keeps the filling from running columnTickChanged(), which would write into the rules
        // being read. Only the widget's signals are held back; its model still tells the view
        // about the new rows.
        const QSignalBlocker quiet(m_columnList);
        const QStringList titles = m_rules.columnTitles();
        // The list row equals the source column number, and columnTickChanged() depends on that.
        // Sorting or filtering this list would tick the wrong columns.
        for (int column = 0; column < titles.size(); ++column) {
            m_columnList->addItem(checkableItem(titles.at(column), m_rules.isColumnTicked(column)));
        }
    }
    showSumList();
    // The date comes from the context's clock each time and is not kept in the settings; the user
    // may edit it for this report.
    m_dateEdit->setText(PrintSettingsRules::dateLine(m_context.now().date()));
    m_formulas.clear();
    showFormulaNames();
}

// Puts a config into the controls; chosenConfig() is the way back, so a setting added to one has
// to be added to the other. The save box is left alone, as the constructor sets it from the load
// status.
void PrintPreviewSettingsWindow::showConfig(const ReportConfig& config) {
    m_titleEdit->setText(config.title);
    m_remarkEdit->setText(config.remark);
    m_pageNumberCombo->setCurrentIndex(config.pageNumberPosition);
    m_paperCombo->setCurrentIndex(config.paper);
    m_fontSizeEdit->setText(config.fontSize);
    m_rowsPerPageEdit->setText(config.rowsPerPage);
    m_serialCheck->setChecked(config.serialColumn);
    (config.landscape ? m_landscapeRadio : m_portraitRadio)->setChecked(true);
    // Copied before the loop, because showColour() paints the buttons from these members and not
    // from the config.
    m_rowColours = config.rowColourValues;
    m_columnColours = config.columnColourValues;
    for (int i = 0; i < 3; ++i) {
        showColour(true, i);
        showColour(false, i);
    }
    // The colour ticks reach the boxes through the rules. Setting the boxes directly would leave
    // m_rules with the old choice, and the next redraw would undo them.
    m_rules.showConfigColours(config);
    showColourChoice();
}

// Collects what is kept between uses. Date, line style, title font, totals and column ticks are
// left out; makeReportRequest() adds them to the report separately.
ReportConfig PrintPreviewSettingsWindow::chosenConfig() const {
    ReportConfig config;
    config.title = m_titleEdit->text();
    config.remark = m_remarkEdit->text();
    // currentIndex() is -1 when nothing is selected; that becomes 0, no page number here and the
    // default paper below.
    config.pageNumberPosition = std::max(0, m_pageNumberCombo->currentIndex());
    config.paper = std::max(0, m_paperCombo->currentIndex());
    config.fontSize = m_fontSizeEdit->text();
    config.rowsPerPage = m_rowsPerPageEdit->text();
    config.serialColumn = m_serialCheck->isChecked();
    config.landscape = !m_portraitRadio->isChecked();
    config.defaultColours = m_defaultColoursCheck->isChecked();
    config.builtInColours = m_builtInColoursCheck->isChecked();
    config.rowColours = m_rowColoursCheck->isChecked();
    config.columnColours = m_columnColoursCheck->isChecked();
    config.rowColourValues = m_rowColours;
    config.columnColourValues = m_columnColours;
    return config;
}

// The sum list is redrawn after the tick is recorded, because it is read from the same rules and
// may change with the ticked columns.
void PrintPreviewSettingsWindow::columnTickChanged(QListWidgetItem* item) {
    m_rules.setColumnTicked(m_columnList->row(item), item->checkState() == Qt::Checked);
    showSumList();
}

void PrintPreviewSettingsWindow::showSumList() {
    // Rewritten whole from the rules; where the list was scrolled to stays.
    const QSignalBlocker quiet(m_sumList);
    // Read before clear(), which empties the list and loses the position.
    const int scrolled = m_sumList->verticalScrollBar()->value();
    m_sumList->clear();
    for (const PrintSettingsRules::SumEntry& entry : m_rules.sumList()) {
        m_sumList->addItem(checkableItem(entry.title, entry.ticked));
    }
    m_sumList->verticalScrollBar()->setValue(scrolled);
}

// The box that is none of the first three is taken as the column one, so a fifth box connected to
// this handler would need its own case.
void PrintPreviewSettingsWindow::colourChoiceToggled(QCheckBox* box, bool ticked) {
    const PrintSettingsRules::ColourChoice choice =
        box == m_defaultColoursCheck   ? PrintSettingsRules::ColourChoice::Default
        : box == m_builtInColoursCheck ? PrintSettingsRules::ColourChoice::BuiltIn
        : box == m_rowColoursCheck     ? PrintSettingsRules::ColourChoice::Rows
                                       : PrintSettingsRules::ColourChoice::Columns;
    // The rules have the last word on which ticks stand together; the redraw then brings all four
    // boxes in line, including the one just clicked.
    m_rules.setColourTicked(choice, ticked);
    showColourChoice();
}

void PrintPreviewSettingsWindow::showColourChoice() {
    const std::pair<QCheckBox*, PrintSettingsRules::ColourChoice> boxes[] = {
        {m_defaultColoursCheck, PrintSettingsRules::ColourChoice::Default},
        {m_builtInColoursCheck, PrintSettingsRules::ColourChoice::BuiltIn},
        {m_rowColoursCheck, PrintSettingsRules::ColourChoice::Rows},
        {m_columnColoursCheck, PrintSettingsRules::ColourChoice::Columns},
    };
    for (const auto& [box, choice] : boxes) {
        // Without the blocker setChecked() would emit toggled, and colourChoiceToggled() would be
        // entered again from inside its own redraw.
        const QSignalBlocker quiet(box);
        box->setChecked(m_rules.isColourTicked(choice));
    }
    for (QPushButton* picker : m_rowPickers) {
        picker->setEnabled(m_rules.rowPickersEnabled());
    }
    for (QPushButton* picker : m_columnPickers) {
        picker->setEnabled(m_rules.columnPickersEnabled());
    }
}

// Asks for the font, then the colour, and stores both together at the end. Cancelling the font
// dialog changes nothing and skips the colour.
void PrintPreviewSettingsWindow::chooseTitleFont() {
    const QString caption = QStringLiteral("标题字体");
    const std::optional<QFont> font = m_prompter.font(this, m_titleFont.font, caption);
    if (!font) {
        return;
    }
    // Qt's font dialog has no colour; the colour dialog follows it under the same caption, and
    // cancelling it keeps the colour.
    const std::optional<QColor> colour = m_prompter.colour(this, m_titleFont.colour, caption);
    m_titleFont = {*font, colour.value_or(m_titleFont.colour)};
}

// Edits one of the six colours, named by row or column and by index: rows = false with picker 2 is
// the even-column colour, with the matching caption.
void PrintPreviewSettingsWindow::chooseColour(bool rows, int picker) {
    // A reference into the member array, so the assignment below changes the value that
    // showColour() paints and chosenConfig() returns.
    int& colour = (rows ? m_rowColours : m_columnColours)[static_cast<size_t>(picker)];
    const QString caption =
        QString::fromUtf16(rows ? kRowPickerLabels[picker] : kColumnPickerLabels[picker]);
    const std::optional<QColor> chosen =
        m_prompter.colour(this, QColor::fromRgb(SettingColour::toRgb(colour)), caption);
    if (chosen) {
        // Converted back to the settings' form; the number from QColor must not be stored as it
        // is.
        colour = SettingColour::fromRgb(chosen->rgb());
        showColour(rows, picker);
    }
}

void PrintPreviewSettingsWindow::showColour(bool rows, int picker) {
    const auto at = static_cast<size_t>(picker);
    (rows ? m_rowPickers : m_columnPickers)[at]->setIcon(
        colourPicture((rows ? m_rowColours : m_columnColours)[at]));
}

// Opens the formula window without waiting for it, so the result is handled in the lambda. The
// window gets the titles ticked at this moment; ticks changed while it is open do not reach it.
void PrintPreviewSettingsWindow::addFormulaColumn() {
    auto* window = new FormulaColumnWindow(tickedColumnTitles(), m_formulas, m_prompter, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Naming this window as the context drops the connection when it is destroyed, so the lambda
    // cannot run on a deleted object.
    connect(window, &QDialog::accepted, this, [this] {
        showFormulaNames();
        // The new column can be summed too.
        if (!m_formulas.isEmpty()) {
            // The newest formula column is taken to be the last one in m_formulas, so new columns
            // have to be appended there.
            m_rules.formulaAdded(m_formulas.columns().last().name);
            showSumList();
        }
    });
    window->show();
}

// Rewrites the whole list, so that row n shows formula n; deleteFormulaColumn() uses the row as an
// index into m_formulas.
void PrintPreviewSettingsWindow::showFormulaNames() {
    m_formulaList->clear();
    m_formulaList->addItems(m_formulas.names());
}

void PrintPreviewSettingsWindow::deleteFormulaColumn() {
    const QList<QListWidgetItem*> selected = m_formulaList->selectedItems();
    if (selected.isEmpty()) {
        m_prompter.prompt(this, Prompter::Icon::Information, kNoticeTitle, kNothingToDeleteText,
                          QMessageBox::Ok);
        return;
    }
    QListWidgetItem* item = selected.first();
    // The rules drop the column by name, m_formulas by position. Both are taken from the item, so
    // they have to be read before it is deleted.
    m_rules.formulaDeleted(item->text());
    showSumList();
    m_formulas.removeAt({m_formulaList->row(item)});
    // Deleting the item also removes its row from the list. After the second of three is deleted,
    // the third moves to row 1, in the list as in m_formulas.
    delete item;
}

QStringList PrintPreviewSettingsWindow::tickedColumnTitles() const {
    return m_rules.tickedColumnTitles();
}

// Gives the source list's font size in points. A font set in pixels reports -1 as its point size,
// and QFontInfo then supplies the size really used. When the source is gone, this window's own
// font stands in.
double PrintPreviewSettingsWindow::sourceFontPoints() const {
    if (m_source == nullptr) {
        return QFontInfo(font()).pointSizeF();
    }
    const QFont listFont = m_source->font();
    return listFont.pointSizeF() > 0 ? listFont.pointSizeF() : QFontInfo(listFont).pointSizeF();
}

// Turns the controls and the rules into a report request. An empty result means the user has
// already been told why, so the caller just returns.
std::optional<ReportRequest> PrintPreviewSettingsWindow::makeReportRequest() {
    const ReportRequest::Totals totals = m_countRadio->isChecked() ? ReportRequest::Totals::Count
                                         : m_statisticsRadio->isChecked()
                                             ? ReportRequest::Totals::Statistics
                                             : ReportRequest::Totals::None;
    // Checked before anything is filled in; an empty text means the choices can be printed.
    const QString problem = m_rules.requestProblem(totals);
    if (!problem.isEmpty()) {
        m_prompter.prompt(this, Prompter::Icon::Error, kErrorTitle, problem, QMessageBox::Ok);
        return std::nullopt;
    }
    ReportRequest request;
    request.columns = m_rules.tickedColumns();
    // checkedId() is -1 when no button is checked, which becomes 0.
    request.lineStyle = std::max(0, m_lineStyles->checkedId());
    // Goes through the same config that is saved, so the report and the kept settings cannot
    // differ.
    chosenConfig().fillRequest(request, sourceFontPoints());
    request.totals = totals;
    if (totals == ReportRequest::Totals::Statistics) {
        // The sum ticks count for statistics alone; ticks left in the disabled list are ignored.
        request.statisticsColumns = m_rules.tickedSumTitles();
    }

    const QFont& titleFont = m_titleFont.font;
    request.titleFace = titleFont.family();
    request.titleColour = SettingColour::fromRgb(m_titleFont.colour.rgb());
    request.titleBold = titleFont.bold();
    // The same fallback as in sourceFontPoints(), for a title font whose size was set in pixels.
    request.titleSize = ReportConfig::tenthsFromPoints(
        titleFont.pointSizeF() > 0 ? titleFont.pointSizeF() : QFontInfo(titleFont).pointSizeF());
    request.dateLine = m_dateEdit->text();
    request.formulaColumns = m_formulas.columns();
    return request;
}

// On a refused request, a missing source or a failed build the window stays open, so the user can
// change the choices and try again.
void PrintPreviewSettingsWindow::showPreview() {
    // A window opened without content (a preview was open) never touches the saved settings:
    // its unticked 保存配置 would delete the file the user chose to keep.
    if (m_rules.touchesKeptSettings()) {
        // Saved before the request is checked, so the settings are kept even when the report is
        // then refused.
        saveReportConfig(m_context.dataDir(), chosenConfig(), m_saveCheck->isChecked());
    }
    const std::optional<ReportRequest> request = makeReportRequest();
    if (!request) {
        return;
    }
    // Tested before the source is read below; the request above can be made without it.
    if (m_source == nullptr) {
        // The list this window was opened on is gone.
        m_prompter.prompt(this, Prompter::Icon::Information, kNoticeTitle, kNotAListText,
                          QMessageBox::Ok);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ReportSource source = ReportSourceReader::read(*m_source);
    std::optional<ReportTable> built = ReportBuilder::buildReportTable(source, *request);
    // Restored before the result is looked at, so that the error message does not appear under a
    // wait cursor. Each override needs exactly one restore, so a return added between the two
    // would leave the wait cursor on.
    QApplication::restoreOverrideCursor();
    if (!built) {
        m_prompter.prompt(this, Prompter::Icon::Error, kErrorTitle, kNoTemplateText,
                          QMessageBox::Ok);
        return;
    }
    // Shared and const, so the preview can hold the table after this function ends. The contents
    // of built are moved out and must not be used again.
    auto table = std::make_shared<const ReportTable>(std::move(*built));
    // The preview outlives this window, so it belongs to the window that opened this one.
    ReportPreview* preview = ReportPreview::open(std::move(table), m_prompter, parentWidget());
    // Emitted before close(), because closing marks this window for deletion; nothing that uses
    // its members should follow.
    emit previewOpened(preview);
    close();
}
