/*
 * Builds the dialog of eight check boxes and carries their state between the options in force and
 * the save. The constructor makes the boxes and then ticks them from SuperSettings::inForce; from
 * there the boxes alone hold the user's choice. Saving collects them into a new SuperSettings,
 * hands it to saveSuperSettings and reports what failed before closing. The log and restore
 * buttons open further windows and store none of the boxes.
 */
#include "ui/settings/SuperManagementWindow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/settings/SettingsFileFailure.h"
#include "core/settings/SuperSettings.h"
#include "core/startup/AppContext.h"
#include "ui/common/AppIcon.h"
#include "ui/common/Prompter.h"
#include "ui/oplog/LogManagementWindow.h"
#include "ui/settings/RestoreBackupWindow.h"

namespace {

// The parent owns the box. The name goes through fromLatin1, so it has to stay within Latin-1,
// while the visible text may be Chinese.
QCheckBox* makeBox(const QString& text, const char* name, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

}  // namespace

SuperManagementWindow::SuperManagementWindow(AppContext& context, Prompter& prompter,
                                             QWidget* parent)
    : QDialog(parent), m_context(context), m_prompter(prompter) {
    setWindowTitle(QStringLiteral("账本超级管理"));
    setWindowIcon(appIcon());
    // Closing deletes the window, so it has to be created with new and no pointer to it may be
    // used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    // A backup restored into the ledger (from here or by another copy) ends this window: what it
    // shows belongs to the old content.
    connect(&m_context.ledgerEvents(), &LedgerEvents::replaced, this, &QDialog::close);

    auto* group = new QGroupBox(QStringLiteral("高级权限（操作时需要输入账本登录密码）"), this);
    group->setObjectName(QStringLiteral("protectionGroup"));
    m_protectEdit = makeBox(QStringLiteral("修改收支"), "protectEditBox", group);
    m_protectDelete = makeBox(QStringLiteral("删除收支"), "protectDeleteBox", group);
    m_protectCompareChart = makeBox(QStringLiteral("收支图表"), "protectCompareChartBox", group);
    m_protectItemChart = makeBox(QStringLiteral("项目图表"), "protectItemChartBox", group);
    m_protectExport = makeBox(QStringLiteral("导出表格"), "protectExportBox", group);
    m_protectPrint = makeBox(QStringLiteral("打印本页"), "protectPrintBox", group);
    auto* grid = new QGridLayout(group);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(12);
    // The order here is the order on screen, two boxes to a row: m_protectItemChart at index 3
    // lands in row 3 / 2 = 1, column 3 % 2 = 1. The loop's bound has to match the number of
    // entries.
    QCheckBox* const ordered[] = {m_protectEdit,      m_protectDelete, m_protectCompareChart,
                                  m_protectItemChart, m_protectExport, m_protectPrint};
    for (int i = 0; i < 6; ++i) {
        grid->addWidget(ordered[i], i / 2, i % 2);
    }

    m_logOn = makeBox(QStringLiteral("开启操作日志"), "logOnBox", this);
    m_manageLog = new QPushButton(QStringLiteral("管理操作日志"), this);
    m_manageLog->setObjectName(QStringLiteral("manageLogButton"));
    // Push buttons in a QDialog are auto-default, so Enter could click one of them; this is turned
    // off for all three buttons.
    m_manageLog->setAutoDefault(false);
    m_lockRecordTime = makeBox(QStringLiteral("锁定添加收支的时间"), "lockRecordTimeBox", this);
    auto* restore = new QPushButton(QStringLiteral("从备份还原…"), this);
    restore->setObjectName(QStringLiteral("restoreBackupButton"));
    restore->setAutoDefault(false);
    m_save = new QPushButton(QStringLiteral("保存设置"), this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setAutoDefault(false);

    auto* logRow = new QHBoxLayout;
    logRow->addWidget(m_logOn);
    logRow->addStretch();
    logRow->addWidget(m_manageLog);
    auto* saveRow = new QHBoxLayout;
    saveRow->addStretch();
    saveRow->addWidget(m_save);
    saveRow->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addSpacing(6);
    layout->addLayout(logRow);
    layout->addSpacing(6);
    layout->addWidget(m_lockRecordTime);
    layout->addSpacing(6);
    // The alignment keeps the button at its own width instead of stretching it across the window.
    layout->addWidget(restore, 0, Qt::AlignLeft);
    layout->addStretch();
    layout->addLayout(saveRow);

    connect(m_manageLog, &QPushButton::clicked, this, &SuperManagementWindow::openLogManagement);
    connect(m_save, &QPushButton::clicked, this, &SuperManagementWindow::save);
    connect(restore, &QPushButton::clicked, this, &SuperManagementWindow::openRestore);

    // Has to follow the creation of all eight boxes, as showOptions uses each pointer unchecked.
    showOptions(SuperSettings::inForce(m_context));
    // The outer size of the window; larger only when the fonts need more room.
    resize(QSize(269, 311).expandedTo(minimumSizeHint()));
}

// Counterpart of chosenOptions: a new option needs a line in both, or its box will not show the
// value in force or its choice will not reach the save.
void SuperManagementWindow::showOptions(const SuperSettings& options) {
    m_protectEdit->setChecked(options.protectEdit);
    m_protectDelete->setChecked(options.protectDelete);
    m_protectCompareChart->setChecked(options.protectCompareChart);
    m_protectItemChart->setChecked(options.protectItemChart);
    m_protectExport->setChecked(options.protectExport);
    m_protectPrint->setChecked(options.protectPrint);
    m_logOn->setChecked(options.logOn);
    m_lockRecordTime->setChecked(options.lockRecordTime);
}

// Starts from a fresh SuperSettings, not from the options in force, so a field not set here would
// be saved with its initial value.
SuperSettings SuperManagementWindow::chosenOptions() const {
    SuperSettings options;
    options.protectEdit = m_protectEdit->isChecked();
    options.protectDelete = m_protectDelete->isChecked();
    options.protectCompareChart = m_protectCompareChart->isChecked();
    options.protectItemChart = m_protectItemChart->isChecked();
    options.protectExport = m_protectExport->isChecked();
    options.protectPrint = m_protectPrint->isChecked();
    options.logOn = m_logOn->isChecked();
    options.lockRecordTime = m_lockRecordTime->isChecked();
    return options;
}

// Neither failure stops the save: each is reported, the log first, and the window closes in every
// case.
void SuperManagementWindow::save() {
    const SuperSaveOutcome outcome = saveSuperSettings(m_context, chosenOptions());
    // The box is unticked before the reminder, so the window agrees with the message that the log
    // is off.
    if (outcome.logOpenFailed) {
        m_logOn->setChecked(false);
        m_prompter.remind(this, kLogOpenFailedText);
    }
    if (!outcome.settingsFileWritten) {
        m_prompter.remind(this, settingsFileNotWrittenText());
    }
    // Emitted before close(), while the window still exists for its listeners, and also when
    // set.ini could not be written.
    emit saved();
    close();
}

// exec() returns only once the log window is closed, so that window can live on the stack.
void SuperManagementWindow::openLogManagement() {
    LogManagementWindow window(m_context, this);
    window.exec();
}

// open() returns at once, so the window is made with new and deletes itself when closed. A
// finished restore also closes this window, through the connection to LedgerEvents::replaced.
void SuperManagementWindow::openRestore() {
    auto* window = new RestoreBackupWindow(m_context, m_prompter, this);
    window->setObjectName(QStringLiteral("restoreBackupWindow"));
    window->open();
}
