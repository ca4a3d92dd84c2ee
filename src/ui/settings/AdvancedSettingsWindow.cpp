/*
 * Moves the everyday options between an AdvancedSettings form and the dialog's controls. The
 * constructor builds the controls, connects them and then shows the form from
 * AdvancedSettings::load(); save() goes the other way through readForm() and
 * saveAdvancedSettings(). The two highlight colours are not part of that exchange: the colour
 * methods read and write them directly in the context's settings. The ledger info window and the
 * unlock gate block until they close, while the colour chooser and the super-management window are
 * modeless and are shown again if they still exist.
 */
#include "ui/settings/AdvancedSettingsWindow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/backup/BackupRetention.h"
#include "core/common/ProtectedOperation.h"
#include "core/history/HistoryRetention.h"
#include "core/settings/SettingColour.h"
#include "core/startup/AppContext.h"
#include "ui/accounts/LedgerInfoWindow.h"
#include "ui/accounts/LedgerUnlockWindow.h"
#include "ui/common/Prompter.h"
#include "ui/settings/ColorPickWindow.h"
#include "ui/settings/SuperManagementWindow.h"

namespace {

// The 保留最近 box: room for three digits and its frame; the row starts under the text of
// "自动备份数据", past its check mark.
constexpr int kKeptBoxPadding = 16;
constexpr int kKeptRowIndent = 20;

// A group box of radio buttons, one per text, numbered from 0 in a button group; the buttons
// are named prefix0, prefix1, ….
QGroupBox* radioGroup(QWidget* parent, const QString& title, const QStringList& texts,
                      const QString& prefix, QButtonGroup*& group, bool inRow = false) {
    auto* box = new QGroupBox(title, parent);
    // The box owns the group, so the pointer handed back through the reference stays valid as long
    // as the box does.
    group = new QButtonGroup(box);
    // The conditional operator needs one type for both branches, hence the casts to the common
    // base. A layout built with the box as its argument installs itself there, so the constructor
    // can fetch it later with layout().
    QBoxLayout* layout = inRow ? static_cast<QBoxLayout*>(new QHBoxLayout(box))
                               : static_cast<QBoxLayout*>(new QVBoxLayout(box));
    layout->setContentsMargins(6, 2, 6, 4);
    layout->setSpacing(2);
    for (int i = 0; i < texts.size(); ++i) {
        auto* radio = new QRadioButton(texts.at(i), box);
        radio->setObjectName(prefix + QString::number(i));
        // The id is the text's position in the list, and that is the number showForm() ticks and
        // readForm() returns. For the close choices, 0 is 最小化到托盘图标 and 2 is 提示选择项, so reordering
        // the texts changes what the form's numbers mean.
        group->addButton(radio, i);
        layout->addWidget(radio);
    }
    return box;
}

// button() gives null for an id the group lacks, so a choice out of range leaves the group as it
// was, possibly with nothing ticked.
void tick(QButtonGroup* group, int id) {
    if (QAbstractButton* button = group->button(id)) {
        button->setChecked(true);
    }
}

// Converts the integer kept in the settings to the "#rrggbb" text a style sheet takes; name()
// leaves out any alpha.
QString cssColour(int bgr) {
    return QColor::fromRgb(SettingColour::toRgb(bgr)).name();
}

}  // namespace

AdvancedSettingsWindow::AdvancedSettingsWindow(AppContext& context, Prompter& prompter,
                                               QWidget* parent)
    : QDialog(parent), m_context(context), m_prompter(prompter) {
    setWindowTitle(QStringLiteral("Orlwen记账本 - 高级设置"));
    setObjectName(QStringLiteral("advancedSettingsWindow"));
    // A backup restored into the ledger (from 账本超级管理 or by another copy) ends this window
    // without saving: the program goes back to the login.
    connect(&m_context.ledgerEvents(), &LedgerEvents::replaced, this, &QDialog::reject);

    // One list serves both groups, so loadChoice and reloadChoice share a numbering: 0 is 加载所有记录
    // and 4 is 不自动加载记录.
    const QStringList loadTexts{QStringLiteral("加载所有记录"), QStringLiteral("加载今天的账目"),
                                QStringLiteral("加载昨天的账目"), QStringLiteral("加载本月的账目"),
                                QStringLiteral("不自动加载记录")};
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(5);

    auto* loadRow = new QHBoxLayout;
    loadRow->addWidget(radioGroup(this, QStringLiteral("登录账本后"), loadTexts,
                                  QStringLiteral("load"), m_loadGroup));
    loadRow->addWidget(radioGroup(this, QStringLiteral("添加新收支后"), loadTexts,
                                  QStringLiteral("reload"), m_reloadGroup));
    layout->addLayout(loadRow);

    auto* rowsRow = new QHBoxLayout;
    rowsRow->addWidget(new QLabel(QStringLiteral("添加收支默认表格行数："), this));
    m_rows = new QComboBox(this);
    m_rows->setObjectName(QStringLiteral("tableRows"));
    // The listed numbers are only suggestions, since the user may type another. NoInsert keeps
    // typed text from joining the list when Enter is pressed.
    m_rows->setEditable(true);
    m_rows->setInsertPolicy(QComboBox::NoInsert);
    m_rows->addItems({"5", "10", "30", "50", "100", "300", "500"});
    rowsRow->addWidget(m_rows, 1);
    rowsRow->addWidget(new QLabel(QStringLiteral("行"), this));
    layout->addLayout(rowsRow);

    auto* ledgerRow = new QHBoxLayout;
    auto* ledgerInfo = new QPushButton(QStringLiteral("账本信息修改"), this);
    ledgerInfo->setObjectName(QStringLiteral("ledgerInfoButton"));
    connect(ledgerInfo, &QPushButton::clicked, this, &AdvancedSettingsWindow::openLedgerInfo);
    auto* superManagement = new QPushButton(QStringLiteral("账本超级管理"), this);
    superManagement->setObjectName(QStringLiteral("superManagementButton"));
    connect(superManagement, &QPushButton::clicked, this,
            &AdvancedSettingsWindow::openSuperManagement);
    ledgerRow->addWidget(ledgerInfo);
    ledgerRow->addWidget(superManagement);
    layout->addLayout(ledgerRow);

    QGroupBox* closeBox = radioGroup(this, QStringLiteral("关闭软件后"),
                                     {QStringLiteral("最小化到托盘图标"),
                                      QStringLiteral("退出程序"), QStringLiteral("提示选择项")},
                                     QStringLiteral("close"), m_closeGroup);
    // The cast holds because radioGroup() was called without inRow and so made a QVBoxLayout;
    // passing true for this group would make it invalid. The backup controls join the radio
    // buttons in the same box through this layout.
    auto* closeLayout = static_cast<QVBoxLayout*>(closeBox->layout());
    auto* backupRow = new QHBoxLayout;
    m_backup = new QCheckBox(QStringLiteral("自动备份数据"), closeBox);
    m_backup->setObjectName(QStringLiteral("backupCheck"));
    m_chooseFolder = new QPushButton(QStringLiteral("选择"), closeBox);
    m_chooseFolder->setObjectName(QStringLiteral("chooseBackupFolder"));
    m_chooseFolder->setMaximumWidth(
        m_chooseFolder->fontMetrics().horizontalAdvance(m_chooseFolder->text()) + 24);
    backupRow->addWidget(m_backup);
    backupRow->addStretch(1);
    backupRow->addWidget(m_chooseFolder);
    closeLayout->addLayout(backupRow);
    // How many backups the folder keeps: empty keeps them all.
    auto* keptRow = new QHBoxLayout;
    auto* keptLabel = new QLabel(QStringLiteral("保留最近"), closeBox);
    m_keptBackups = new QLineEdit(closeBox);
    m_keptBackups->setObjectName(QStringLiteral("keptBackups"));
    // The validator treats empty text as unfinished, not as wrong, so the box can be cleared. For
    // the same reason it does not guarantee a number in range: an unfinished entry can stay in the
    // box and reach readForm().
    m_keptBackups->setValidator(
        new QIntValidator(BackupRetention::kFewestKept, BackupRetention::kMostKept, m_keptBackups));
    // Length and width both follow kMostKept, so a limit with one more digit makes the box longer
    // and wider without another change here.
    m_keptBackups->setMaxLength(QString::number(BackupRetention::kMostKept).size());
    m_keptBackups->setFixedWidth(m_keptBackups->fontMetrics().horizontalAdvance(
                                     QString::number(BackupRetention::kMostKept)) +
                                 kKeptBoxPadding);
    auto* keptUnit = new QLabel(QStringLiteral("份备份（留空则全部保留）"), closeBox);
    keptLabel->setObjectName(QStringLiteral("keptBackupsLabel"));
    keptUnit->setObjectName(QStringLiteral("keptBackupsUnit"));
    keptRow->addSpacing(kKeptRowIndent);
    keptRow->addWidget(keptLabel);
    keptRow->addWidget(m_keptBackups);
    keptRow->addWidget(keptUnit);
    keptRow->addStretch(1);
    closeLayout->addLayout(keptRow);
    m_backupDir = new QLineEdit(closeBox);
    m_backupDir->setObjectName(QStringLiteral("backupDir"));
    // QLineEdit has no signal for a double click, so eventFilter() watches for it. Unlike the
    // button and the count box, this field stays enabled when automatic backup is off.
    m_backupDir->installEventFilter(this);
    closeLayout->addWidget(m_backupDir);
    layout->addWidget(closeBox);
    connect(m_backup, &QCheckBox::toggled, m_chooseFolder, &QPushButton::setEnabled);
    connect(m_backup, &QCheckBox::toggled, m_keptBackups, &QLineEdit::setEnabled);
    connect(m_chooseFolder, &QPushButton::clicked, this,
            &AdvancedSettingsWindow::chooseBackupFolder);

    auto* modeRow = new QHBoxLayout;
    // Aligned to the top because this box has two choices and its neighbour three; otherwise it
    // would stretch to the height of the row.
    modeRow->addWidget(radioGroup(this, QStringLiteral("打印模式"),
                                  {QStringLiteral("精简版"), QStringLiteral("多功能版")},
                                  QStringLiteral("print"), m_printGroup),
                       0, Qt::AlignTop);
    modeRow->addWidget(radioGroup(this, QStringLiteral("时间显示模式"),
                                  {QStringLiteral("日期+时间"), QStringLiteral("日期+星期几"),
                                   QStringLiteral("只显示日期")},
                                  QStringLiteral("time"), m_timeGroup),
                       1);
    layout->addLayout(modeRow);

    // How long the change history (修改历史) keeps its entries.
    auto* historyRow = new QHBoxLayout;
    m_historyDays = new QLineEdit(this);
    m_historyDays->setObjectName(QStringLiteral("historyDays"));
    // As with the backup count, the validator only blocks impossible typing, so an emptied box
    // passes on empty text.
    m_historyDays->setValidator(new QIntValidator(HistoryRetention::kFewestDays,
                                                  HistoryRetention::kMostDays, m_historyDays));
    m_historyDays->setMaxLength(QString::number(HistoryRetention::kMostDays).size());
    m_historyDays->setFixedWidth(m_historyDays->fontMetrics().horizontalAdvance(
                                     QString::number(HistoryRetention::kMostDays)) +
                                 kKeptBoxPadding);
    historyRow->addWidget(new QLabel(QStringLiteral("修改历史保留"), this));
    historyRow->addWidget(m_historyDays);
    historyRow->addWidget(new QLabel(QStringLiteral("天"), this));
    historyRow->addStretch(1);
    layout->addLayout(historyRow);

    auto* colourBox = new QGroupBox(QStringLiteral("着色"), this);
    auto* colourLayout = new QGridLayout(colourBox);
    colourLayout->setContentsMargins(6, 2, 6, 4);
    colourLayout->addWidget(new QLabel(QStringLiteral("方式："), colourBox), 0, 0);
    m_colourMode = new QComboBox(colourBox);
    m_colourMode->setObjectName(QStringLiteral("colourMode"));
    // The position of an item is the colourMode number in the form and in buttonColours(): 0 is
    // 不着色 and 4 is 收入着色. An item inserted in the middle would shift the numbers after it.
    m_colourMode->addItems({QStringLiteral("不着色"), QStringLiteral("隔行着色"),
                            QStringLiteral("隔日着色"), QStringLiteral("支出着色"),
                            QStringLiteral("收入着色")});
    colourLayout->addWidget(m_colourMode, 0, 1, 1, 2);
    colourLayout->addWidget(new QLabel(QStringLiteral("颜色："), colourBox), 1, 0);
    m_textColour = new QPushButton(QStringLiteral("文字"), colourBox);
    m_textColour->setObjectName(QStringLiteral("textColourButton"));
    m_backColour = new QPushButton(QStringLiteral("背景"), colourBox);
    m_backColour->setObjectName(QStringLiteral("backColourButton"));
    colourLayout->addWidget(m_textColour, 1, 1);
    colourLayout->addWidget(m_backColour, 1, 2);
    colourLayout->setColumnStretch(1, 1);
    colourLayout->setColumnStretch(2, 1);
    layout->addWidget(colourBox);
    m_budgetWarnings = new QCheckBox(QStringLiteral("保存记录后提醒快用完或超支的预算"), this);
    m_budgetWarnings->setObjectName(QStringLiteral("budgetWarningCheck"));
    layout->addWidget(m_budgetWarnings);
    // Connected only now, when both colour buttons exist. Adding the first item already moves the
    // index from -1 to 0, and paintColourButtons() uses the buttons without a null check.
    connect(m_colourMode, &QComboBox::currentIndexChanged, this,
            &AdvancedSettingsWindow::paintColourButtons);
    connect(m_textColour, &QPushButton::clicked, this, [this] { pickColour(1); });
    connect(m_backColour, &QPushButton::clicked, this, [this] { pickColour(2); });

    auto* save = new QPushButton(QStringLiteral("保存设置"), this);
    save->setObjectName(QStringLiteral("saveSettings"));
    connect(save, &QPushButton::clicked, this, &AdvancedSettingsWindow::save);
    layout->addWidget(save);

    // Must come after the controls are made, since showForm() writes straight through their
    // pointers.
    showForm(AdvancedSettings::load(m_context));

    // The window's size, grown where the fonts need more room.
    resize(QSize(332, 544).expandedTo(sizeHint()));
}

void AdvancedSettingsWindow::showForm(const AdvancedSettings& form) {
    tick(m_loadGroup, form.loadChoice);
    tick(m_reloadGroup, form.reloadChoice);
    // Sets the text instead of selecting an item, so a number that is not in the list, such as 25,
    // still shows.
    m_rows->setEditText(form.tableRowsText);
    tick(m_closeGroup, form.closeChoice);
    m_backup->setChecked(form.backupOnClose);
    tick(m_printGroup, form.printChoice);
    m_backupDir->setText(form.backupDir);
    m_keptBackups->setText(form.keptBackupsText);
    m_historyDays->setText(form.historyDaysText);
    tick(m_timeGroup, form.timeChoice);
    m_colourMode->setCurrentIndex(form.colourMode);
    m_budgetWarnings->setChecked(form.budgetWarnings);
    // Painted explicitly because currentIndexChanged stays silent when the loaded mode is already
    // the selected one, such as 0 in a new window.
    paintColourButtons();
    // A new check box is unticked, so loading "off" changes nothing and toggled is not emitted.
    // Without these two lines the button and the count box would stay enabled.
    m_chooseFolder->setEnabled(m_backup->isChecked());
    m_keptBackups->setEnabled(m_backup->isChecked());
}

// The reverse of showForm(). Number fields are handed over as text, so an empty or unfinished
// number reaches saveAdvancedSettings() just as it stands in the box.
AdvancedSettings AdvancedSettingsWindow::readForm() const {
    AdvancedSettings form;
    // A group without a ticked button counts as its last choice.
    const auto choice = [](const QButtonGroup* group) {
        // checkedId() is -1 when nothing is ticked. Ids start at 0, so the size less one is the
        // last button: five load choices give 5 - 1 = 4, 不自动加载记录.
        const int id = group->checkedId();
        return id >= 0 ? id : static_cast<int>(group->buttons().size()) - 1;
    };
    form.loadChoice = choice(m_loadGroup);
    form.reloadChoice = choice(m_reloadGroup);
    form.tableRowsText = m_rows->currentText();
    form.closeChoice = choice(m_closeGroup);
    form.backupOnClose = m_backup->isChecked();
    form.backupDir = m_backupDir->text();
    form.keptBackupsText = m_keptBackups->text();
    form.historyDaysText = m_historyDays->text();
    form.printChoice = choice(m_printGroup);
    form.timeChoice = choice(m_timeGroup);
    // A combo box without a selection has index -1, which becomes 0, 不着色, so the form never
    // carries a negative mode.
    form.colourMode = std::max(0, m_colourMode->currentIndex());
    form.budgetWarnings = m_budgetWarnings->isChecked();
    return form;
}

// Takes the mode from the combo box, so the buttons follow a choice that is not saved yet, but
// takes the colours from memory, where colourPicked() puts them. Both buttons get the same look
// and so show the text colour on its background.
void AdvancedSettingsWindow::paintColourButtons() {
    LedgerSettings& memory = m_context.settings();
    const SettingColour::ButtonColours colours = SettingColour::buttonColours(
        m_colourMode->currentIndex(), memory.foreColor, memory.backColor);
    // The same colours in the normal, hovered and focused looks.
    const QString look = QStringLiteral(
                             "QPushButton, QPushButton:hover, QPushButton:focus { color: %1; "
                             "background-color: %2; border: 1px solid #8f8f91; padding: 3px; }")
                             .arg(cssColour(colours.text), cssColour(colours.background));
    m_textColour->setStyleSheet(look);
    m_backColour->setStyleSheet(look);
}

bool AdvancedSettingsWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_backupDir && event->type() == QEvent::MouseButtonDblClick) {
        openBackupFolder();
        // Returning true ends the event here, so the line edit does not also select the word under
        // the pointer.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void AdvancedSettingsWindow::chooseBackupFolder() {
    const QString chosen =
        m_prompter
            .folder(this, QStringLiteral("Orlwen记账本 - 自动备份保存位置"), m_backupDir->text())
            .trimmed();
    // An empty answer keeps the present path, and trimming makes an answer of blanks count as
    // empty. The new path goes into the field only; save() is what passes it on.
    if (!chosen.isEmpty()) {
        m_backupDir->setText(chosen);
    }
}

// Uses the text in the field, so a folder typed or chosen but not yet saved is the one opened.
void AdvancedSettingsWindow::openBackupFolder() {
    m_prompter.openPath(m_backupDir->text());
}

void AdvancedSettingsWindow::pickColour(int colourTarget) {
    // Kept for colourPicked(), because the chooser's signal carries only a colour. One chooser
    // serves both buttons: clicking "背景" while it is open for "文字" redirects it, and "确定" then
    // sets the background.
    m_colourTarget = colourTarget;
    // Made and connected once, then reused. Connecting on each click would run colourPicked()
    // several times for one pick.
    if (m_picker == nullptr) {
        m_picker = new ColorPickWindow(m_prompter, this);
        connect(m_picker, &ColorPickWindow::colourChosen, this,
                &AdvancedSettingsWindow::colourPicked);
    }
    const LedgerSettings& memory = m_context.settings();
    const int current = colourTarget == 1 ? memory.foreColor : memory.backColor;
    m_picker->setColour(QColor::fromRgb(SettingColour::toRgb(current)));
    m_picker->show();
    // Needed on a later click, when the chooser may already be visible behind another window and
    // show() changes nothing.
    m_picker->raise();
    m_picker->activateWindow();
}

void AdvancedSettingsWindow::colourPicked(const QColor& colour) {
    // The reference makes the assignment below change the context's own settings; with a copy the
    // pick would be lost. Repainting comes after it so that the buttons read the new value.
    LedgerSettings& memory = m_context.settings();
    (m_colourTarget == 1 ? memory.foreColor : memory.backColor) =
        SettingColour::fromRgb(colour.rgb());
    paintColourButtons();
}

void AdvancedSettingsWindow::openLedgerInfo() {
    // exec() returns only when the window has closed, so the window can live on the stack.
    LedgerInfoWindow window(m_context, m_prompter, this);
    window.exec();
}

// Defined here because turning the QPointer into a plain pointer needs the complete type, which
// the header only declares.
SuperManagementWindow* AdvancedSettingsWindow::superManagement() const {
    return m_superManagement;
}

void AdvancedSettingsWindow::openSuperManagement() {
    // Set before the gate is built and run, so the context already names the operation while the
    // password is asked for.
    m_context.pendingOperation = protectedOperationCode(ProtectedOperation::SuperManagement);
    // Only the gate's signal sets this flag; the result of exec() is not used, so a gate closed
    // without that signal opens nothing. The flag is declared before the gate and therefore
    // outlives it, which the capture by reference needs.
    bool unlocked = false;
    LedgerUnlockWindow gate(m_context, m_prompter, this);
    connect(&gate, &LedgerUnlockWindow::unlocked, this, [&unlocked] { unlocked = true; });
    gate.exec();
    if (!unlocked) {
        return;
    }
    // The QPointer becomes null when the window is destroyed, so a deleted window is made anew and
    // an existing one is brought forward. The gate has to be passed in both cases.
    if (m_superManagement == nullptr) {
        m_superManagement = new SuperManagementWindow(m_context, m_prompter, this);
    }
    m_superManagement->show();
    m_superManagement->raise();
    m_superManagement->activateWindow();
}

void AdvancedSettingsWindow::save() {
    const AdvancedSettingsOutcome outcome = saveAdvancedSettings(m_context, readForm());
    // Messages do not hold the window open: each is shown in turn and the dialog is accepted all
    // the same, so the user does not return to the form.
    for (const QString& message : outcome.messages) {
        m_prompter.remind(this, message);
    }
    accept();
}
