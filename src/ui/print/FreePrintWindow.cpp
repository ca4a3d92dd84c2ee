/*
 * Turns a set of controls into print settings and back, and turns those settings into a table
 * preview. The constructor builds the controls first and then fills them from the ini file,
 * because filling works on the widgets just made. Asking for the preview runs the other way: the
 * controls are read into settings, the settings are saved and copied into a request, and the table
 * built from the source and the request goes to the preview. A row of the column list stands for
 * the source column of the same index, and the code relies on this throughout. Once a preview is
 * open, its end closes this window.
 */
#include "ui/print/FreePrintWindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/print/FreePrintLayout.h"
#include "core/print/ReportTable.h"
#include "core/store/IniFile.h"
#include "ui/common/Prompter.h"
#include "ui/print/ReportPreview.h"
#include "ui/print/WindowPlacement.h"

namespace {

// The client area's smallest starting size; the constructor takes the larger of this and what the
// layout asks for, so longer texts or larger fonts are not cut off.
constexpr int kClientWidth = 414;
constexpr int kClientHeight = 283;

// The paper items with their PrintSettings paper numbers, and the orientations.
const struct {
    const char16_t* text;
    int paper;
} kPapers[] = {{u"#A3纸", 1}, {u"#A4纸", 2}, {u"#A5纸", 3},   {u"#B4纸", 4},
               {u"#B5纸", 5}, {u"#四开", 6}, {u"#十六开", 7}, {u"#三十二开", 8}};
// The stored paperIndex is a position in this table, so the order of the entries matters to saved
// settings as well as their count.
static_assert(std::size(kPapers) == FreePrintSettings::kPaperCount);

// A small picture of a line style: three columns, a titles row and two data rows, with the
// lines the table gets for that style.
QIcon lineStyleIcon(int style) {
    // The picture is drawn from a real ReportTable that got its lines from addFreePrintLines, so a
    // change to a style there shows in the icon without a change here.
    constexpr int kColumns = 3;
    constexpr int kRows = 3;
    constexpr int kCellWidth = 14;
    constexpr int kCellHeight = 9;
    ReportTable grid;
    grid.insertColumns(1, kColumns);
    grid.appendRows(kRows);
    addFreePrintLines(grid, {1, 1, kRows, kColumns}, style);

    // The extra pixel holds the closing line: three columns of 14 put the last vertical line at x
    // = 42, which needs a picture 43 wide.
    QPixmap picture(kColumns * kCellWidth + 1, kRows * kCellHeight + 1);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.fillRect(0, 0, picture.width(), kCellHeight, QColor(0xE8, 0xE8, 0xE8));
    painter.setPen(Qt::black);
    for (int row = 1; row <= kRows; ++row) {
        // Three columns have four boundaries, counted from 1: boundary 1 lies at x = 0 and
        // boundary 4 at x = 42. Each row is asked separately, since a style may draw a line in
        // some rows and not in others.
        for (int boundary = 1; boundary <= kColumns + 1; ++boundary) {
            if (grid.verticalLine(row, boundary)) {
                const int x = (boundary - 1) * kCellWidth;
                painter.drawLine(x, (row - 1) * kCellHeight, x, row * kCellHeight);
            }
        }
    }
    for (int boundary = 1; boundary <= kRows + 1; ++boundary) {
        for (int column = 1; column <= kColumns; ++column) {
            if (grid.horizontalLine(boundary, column)) {
                const int y = (boundary - 1) * kCellHeight;
                painter.drawLine((column - 1) * kCellWidth, y, column * kCellWidth, y);
            }
        }
    }
    // Painting has to end before the pixmap is handed to the icon.
    painter.end();
    return QIcon(picture);
}

// A wait cursor for as long as it lives.
class WaitCursor {
public:
    // Qt keeps override cursors on a stack, so this push needs exactly one matching pop. Leaving
    // it to the destructor keeps the pair matched when the block is left early.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would pop the stack a second time and remove a cursor it had not set.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

FreePrintWindow::FreePrintWindow(PrintSource source, const QString& caption,
                                 const QString& defaultTitle, const QString& settingsPath,
                                 Prompter& prompter, QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_source(std::move(source)),
      m_settingsPath(settingsPath),
      m_prompter(prompter) {
    // The order below matters: the controls must exist before the settings are shown, the title
    // given by the caller must come after the stored one, and the window is placed once its size
    // is settled.
    setWindowTitle(caption);
    buildControls();

    showSettings(
        FreePrintSettings::load(IniFile(m_settingsPath), static_cast<int>(m_source.titles.size())));
    // The caller's title wins over the stored one.
    if (!defaultTitle.isEmpty()) {
        m_titleEdit->setText(defaultTitle);
    }
    resize(std::max(kClientWidth, sizeHint().width()),
           std::max(kClientHeight, sizeHint().height()));
    WindowPlacement::centreOnOwner(*this);
}

FreePrintWindow::~FreePrintWindow() {
    // The preview is a child of this window and goes with it; its end must not close a window
    // that is being destroyed.
    if (m_preview != nullptr) {
        // Child widgets are deleted by the base class's destructor, when the members of this class
        // are already gone. Without the disconnect, the preview's destroyed signal would then
        // still call previewClosed().
        m_preview->disconnect(this);
    }
}

void FreePrintWindow::buildControls() {
    const auto name = [](QObject* object, const char* objectName) {
        object->setObjectName(QString::fromLatin1(objectName));
    };

    m_columnList = new QListWidget(this);
    name(m_columnList, "columnList");
    // One item per source column, in source order. showPreview() later uses the row number of a
    // ticked item as the column index, so the list must not be sorted or filtered.
    for (const QString& title : m_source.titles) {
        auto* item = new QListWidgetItem(title, m_columnList);
        // Without the selectable and editable flags a row offers nothing but its tick.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    m_selectAllCheck = new QCheckBox(QStringLiteral("全选"), this);
    name(m_selectAllCheck, "selectAllCheck");
    // Connected to clicked rather than toggled, because clicked is not emitted by setChecked().
    // Otherwise restoring this box in showSettings() would overwrite the ticks just restored for
    // the single columns.
    connect(m_selectAllCheck, &QCheckBox::clicked, this, &FreePrintWindow::tickAll);
    auto* columnsGroup = new QGroupBox(QStringLiteral("打印列选择"), this);
    name(columnsGroup, "columnsGroup");
    auto* columnsLayout = new QVBoxLayout(columnsGroup);
    columnsLayout->addWidget(m_columnList, 1);
    columnsLayout->addWidget(m_selectAllCheck);

    m_titleEdit = new QLineEdit(this);
    name(m_titleEdit, "titleEdit");
    m_titleFontEdit = new QLineEdit(this);
    name(m_titleFontEdit, "titleFontEdit");
    auto* fontButton = new QPushButton(QStringLiteral(">>"), this);
    name(fontButton, "fontButton");
    fontButton->setFixedWidth(fontButton->fontMetrics().horizontalAdvance(fontButton->text()) + 16);
    connect(fontButton, &QPushButton::clicked, this, &FreePrintWindow::chooseTitleFont);
    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(m_titleFontEdit, 1);
    fontRow->addWidget(fontButton);

    m_paperCombo = new QComboBox(this);
    name(m_paperCombo, "paperCombo");
    for (const auto& paper : kPapers) {
        // The item carries its paper number as data. Settings keep the position while the print
        // request gets the number: A5 is at position 2 and has number 3.
        m_paperCombo->addItem(QString::fromUtf16(paper.text), paper.paper);
    }
    m_orientationCombo = new QComboBox(this);
    name(m_orientationCombo, "orientationCombo");
    m_orientationCombo->addItem(QStringLiteral("#纵向"), 0);
    m_orientationCombo->addItem(QStringLiteral("#横向"), 1);
    m_rowsPerPageEdit = new QLineEdit(this);
    name(m_rowsPerPageEdit, "rowsPerPageEdit");

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("打印标题"), m_titleEdit);
    fields->addRow(QStringLiteral("标题字体"), fontRow);
    fields->addRow(QStringLiteral("打印纸型"), m_paperCombo);
    fields->addRow(QStringLiteral("打印方向"), m_orientationCombo);
    fields->addRow(QStringLiteral("每页行数"), m_rowsPerPageEdit);

    auto* linesGroup = new QGroupBox(QStringLiteral("线条类别:"), this);
    name(linesGroup, "lineStyleGroup");
    auto* linesLayout = new QHBoxLayout(linesGroup);
    m_lineStyles = new QButtonGroup(this);
    // The style number doubles as the button's id in the group, so checkedId() gives the style
    // directly and button(style) finds its button.
    for (int style = 1; style <= 4; ++style) {
        auto* button = new QRadioButton(linesGroup);
        button->setObjectName(QStringLiteral("lineStyle%1").arg(style));
        const QIcon icon = lineStyleIcon(style);
        button->setIcon(icon);
        // The icon size is set to the picture's own size; the style's default size would scale the
        // thin lines down.
        button->setIconSize(icon.availableSizes().value(0));
        m_lineStyles->addButton(button, style);
        linesLayout->addWidget(button);
    }

    m_fontSizeEdit = new QLineEdit(this);
    name(m_fontSizeEdit, "fontSizeEdit");
    m_rowHeightEdit = new QLineEdit(this);
    name(m_rowHeightEdit, "rowHeightEdit");
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(new QLabel(QStringLiteral("字体大小:"), this));
    sizeRow->addWidget(m_fontSizeEdit, 1);
    sizeRow->addWidget(new QLabel(QStringLiteral("(可为空)"), this));
    sizeRow->addSpacing(8);
    sizeRow->addWidget(new QLabel(QStringLiteral("行高"), this));
    sizeRow->addWidget(m_rowHeightEdit, 1);

    auto* right = new QVBoxLayout;
    right->addLayout(fields);
    right->addWidget(linesGroup);
    right->addLayout(sizeRow);
    right->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(columnsGroup, 2);
    top->addLayout(right, 3);

    m_saveCheck = new QCheckBox(QStringLiteral("保存配置"), this);
    name(m_saveCheck, "saveCheck");
    m_progressLabel = new QLabel(kProgressText, this);
    name(m_progressLabel, "progressLabel");
    m_progressLabel->hide();
    auto* previewButton = new QPushButton(QStringLiteral("打印预览(&P)"), this);
    name(previewButton, "previewButton");
    previewButton->setDefault(true);
    connect(previewButton, &QPushButton::clicked, this, &FreePrintWindow::showPreview);
    auto* cancelButton = new QPushButton(QStringLiteral("取消(&E)"), this);
    name(cancelButton, "cancelButton");
    connect(cancelButton, &QPushButton::clicked, this, &QWidget::close);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_saveCheck);
    bottom->addWidget(m_progressLabel);
    bottom->addStretch(1);
    bottom->addWidget(previewButton);
    bottom->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);
}

// Copies settings into the controls. lineStyle must be 1 to 4, the ids given in buildControls(),
// because button() returns null for an unknown id.
void FreePrintWindow::showSettings(const FreePrintSettings& settings) {
    m_titleEdit->setText(settings.title);
    m_titleFontEdit->setText(settings.titleFont);
    m_paperCombo->setCurrentIndex(settings.paperIndex);
    m_orientationCombo->setCurrentIndex(settings.orientationIndex);
    m_rowsPerPageEdit->setText(settings.rowsPerPage);
    m_rowHeightEdit->setText(settings.rowHeight);
    m_lineStyles->button(settings.lineStyle)->setChecked(true);
    m_fontSizeEdit->setText(settings.fontSize);
    for (int i = 0; i < m_columnList->count(); ++i) {
        // A column without a stored tick counts as ticked: with two stored ticks and three
        // columns, the third one is printed.
        m_columnList->item(i)->setCheckState(settings.columnTicks.value(i, true) ? Qt::Checked
                                                                                 : Qt::Unchecked);
    }
    m_saveCheck->setChecked(settings.saveSettings);
    m_selectAllCheck->setChecked(settings.selectAll);
}

FreePrintSettings FreePrintWindow::chosenSettings() const {
    FreePrintSettings s;
    s.title = m_titleEdit->text();
    s.titleFont = m_titleFontEdit->text();
    s.paperIndex = m_paperCombo->currentIndex();
    s.orientationIndex = m_orientationCombo->currentIndex();
    s.rowsPerPage = m_rowsPerPageEdit->text();
    s.rowHeight = m_rowHeightEdit->text();
    // checkedId() is -1 when no button is checked, which becomes style 1.
    s.lineStyle = std::max(m_lineStyles->checkedId(), 1);
    s.fontSize = m_fontSizeEdit->text();
    for (int i = 0; i < m_columnList->count(); ++i) {
        s.columnTicks << (m_columnList->item(i)->checkState() == Qt::Checked);
    }
    s.saveSettings = m_saveCheck->isChecked();
    s.selectAll = m_selectAllCheck->isChecked();
    return s;
}

// Works in one direction: ticking or unticking single columns afterwards leaves the check box as
// it is.
void FreePrintWindow::tickAll(bool ticked) {
    for (int i = 0; i < m_columnList->count(); ++i) {
        m_columnList->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
}

void FreePrintWindow::chooseTitleFont() {
    // The edit holds "face,points" as free text. It is parsed to preselect the chooser, and the
    // choice is written back in the same form.
    const TitleFont shown = TitleFont::parse(m_titleFontEdit->text());
    const std::optional<QFont> chosen =
        m_prompter.font(this, QFont(shown.face, shown.points), QString());
    // A cancelled chooser leaves the text as it was.
    if (!chosen) {
        return;
    }
    // pointSize() is -1 for a font sized in pixels; the size shown before is kept then, so 16
    // stays 16.
    const int points = chosen->pointSize() > 0 ? chosen->pointSize() : shown.points;
    m_titleFontEdit->setText(chosen->family() + QLatin1Char(',') + QString::number(points));
}

void FreePrintWindow::showPreview() {
    const FreePrintSettings chosen = chosenSettings();
    // Saving comes before the build, so the choices go to the settings even when no table can be
    // built.
    chosen.save(IniFile(m_settingsPath));

    FreePrintRequest request;
    // Collects the indexes of the ticked columns in source order: ticks of yes, no, yes give 0 and
    // 2.
    for (int i = 0; i < chosen.columnTicks.size(); ++i) {
        if (chosen.columnTicks.at(i)) {
            request.columns << i;
        }
    }
    request.title = chosen.title;
    request.titleFont = chosen.titleFont;
    request.paper = m_paperCombo->currentData().toInt();
    request.orientation = m_orientationCombo->currentData().toInt();
    request.rowsPerPage = chosen.rowsPerPage;
    request.rowHeight = chosen.rowHeight;
    request.lineStyle = chosen.lineStyle;
    request.fontSize = chosen.fontSize;

    FreePrintTable built;
    {
        // The braces around this part end the wait cursor's life before a message or the preview
        // appears.
        m_progressLabel->show();
        const WaitCursor wait;
        // Paints the progress label before the table is built; the user's clicks wait.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        built = buildFreePrintTable(m_source, request);
        m_progressLabel->hide();
    }
    // Both error cases return while this window is still visible, so the user can change the
    // choices and try again.
    switch (built.error) {
        case FreePrintTable::Error::NoColumn:
            m_prompter.remind(this, kNoColumnText);
            return;
        case FreePrintTable::Error::TemplateUnreadable:
            m_prompter.prompt(this, Prompter::Icon::Error, kTemplateErrorTitle, kTemplateErrorText,
                              QMessageBox::Ok);
            return;
        case FreePrintTable::Error::None:
            break;
    }

    hide();
    m_preview = ReportPreview::open(std::move(built.table), m_prompter, this);
    m_previewOpen = true;
    // The preview deletes itself when closed; either signal ends this window once.
    connect(m_preview, &QDialog::finished, this, &FreePrintWindow::previewClosed);
    connect(m_preview, &QObject::destroyed, this, &FreePrintWindow::previewClosed);
}

void FreePrintWindow::previewClosed() {
    // Closing the preview can emit finished and later destroyed, and both lead here. The flag is
    // cleared before close() so that the second call does nothing.
    if (!m_previewOpen) {
        return;
    }
    m_previewOpen = false;
    close();
}
