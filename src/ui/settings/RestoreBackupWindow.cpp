/*
 * Lists the backups in one folder and restores the chosen one over the ledger. Filling the list is
 * quick work done at once, while the record counts of a file are read in the background when its
 * row first becomes current. A restore also runs as a background task, with m_restoring locking
 * the window from the user's consent until restoreDone(). Row numbers tie the list, m_entries and
 * m_recordsAsked together, so all three must keep the same order.
 */
#include "ui/settings/RestoreBackupWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/backup/LedgerBackup.h"
#include "core/common/AsyncTask.h"
#include "core/startup/AppContext.h"
#include "ui/common/BusyBar.h"
#include "ui/common/Prompter.h"

namespace {

// ColumnCount stands last so that its value, 3, is the number of columns; a new column goes before
// it.
enum Column { TimeColumn = 0, SizeColumn, RecordsColumn, ColumnCount };

constexpr int kWidth = 560;
constexpr int kHeight = 360;
constexpr int kTimeColumnWidth = 150;
constexpr int kSizeColumnWidth = 80;
constexpr double kBytesPerKilobyte = 1024.0;

// "512 字节", "12.5 KB", "170.3 MB".
QString sizeText(qint64 bytes) {
    if (bytes < kBytesPerKilobyte) {
        return QStringLiteral("%1 字节").arg(bytes);
    }
    // Each step divides by 1024: 1536 bytes show as 1.5 KB, while 3145728 bytes are 3072 KB, past
    // the limit, and show as 3.0 MB. MB is the largest unit.
    const double kilobytes = bytes / kBytesPerKilobyte;
    if (kilobytes < kBytesPerKilobyte) {
        return QStringLiteral("%1 KB").arg(kilobytes, 0, 'f', 1);
    }
    return QStringLiteral("%1 MB").arg(kilobytes / kBytesPerKilobyte, 0, 'f', 1);
}

// "家庭 1200 笔，公司 30 笔"; "无账户" for a ledger without accounts.
QString recordsText(const BackupRestore::AccountsRead& read) {
    // Tested first, so that a file that could not be read is not shown as a ledger without
    // accounts.
    if (!read.ok) {
        return QStringLiteral("无法读取");
    }
    QStringList parts;
    for (const BackupRestore::AccountRecords& account : read.accounts) {
        parts << QStringLiteral("%1 %2 笔").arg(account.name).arg(account.records);
    }
    return parts.isEmpty() ? QStringLiteral("无账户") : parts.join(QStringLiteral("，"));
}

}  // namespace

RestoreBackupWindow::RestoreBackupWindow(AppContext& context, Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_context(context), m_prompter(prompter) {
    setWindowTitle(QStringLiteral("从备份还原"));
    setWindowModality(Qt::WindowModal);
    // The window deletes itself when closed, so it must be created with new and not on the stack.
    setAttribute(Qt::WA_DeleteOnClose);

    const QString defaultFolder = m_context.folders().defaultBackupDir();
    // Settled once: the list and the restore both use m_folder, so they keep to the same folder
    // even if the setting changes meanwhile.
    m_folder = LedgerBackup::folderFor(
        m_context.settingsStore().readSetting(QStringLiteral("备份位置"), defaultFolder),
        defaultFolder);

    auto* layout = new QVBoxLayout(this);
    auto* folderLabel = new QLabel(QStringLiteral("备份位置：") + m_folder, this);
    folderLabel->setObjectName(QStringLiteral("folderLabel"));
    folderLabel->setWordWrap(true);
    layout->addWidget(folderLabel);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("backupList"));
    m_list->setColumnCount(ColumnCount);
    m_list->setHeaderLabels(
        {QStringLiteral("备份时间"), QStringLiteral("大小"), QStringLiteral("各账本记录数")});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setColumnWidth(TimeColumn, kTimeColumnWidth);
    m_list->setColumnWidth(SizeColumn, kSizeColumnWidth);
    layout->addWidget(m_list, 1);

    m_emptyNote = new QLabel(QStringLiteral("备份位置中没有备份文件。"), this);
    m_emptyNote->setObjectName(QStringLiteral("emptyNote"));
    layout->addWidget(m_emptyNote);

    m_busy = new BusyBar(this);
    layout->addWidget(m_busy);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_restore = new QPushButton(QStringLiteral("还原"), this);
    m_restore->setObjectName(QStringLiteral("restoreButton"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter would press one
    // of them. Turned off here and for "取消", so Enter in the list neither starts a restore nor
    // closes the window.
    m_restore->setAutoDefault(false);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_restore);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);

    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &RestoreBackupWindow::updateButtons);
    connect(m_list, &QTreeWidget::currentItemChanged, this,
            &RestoreBackupWindow::readCurrentRecords);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &RestoreBackupWindow::restoreChosen);
    connect(m_restore, &QPushButton::clicked, this, &RestoreBackupWindow::restoreChosen);
    connect(m_cancel, &QPushButton::clicked, this, &RestoreBackupWindow::reject);

    fillList();
    resize(kWidth, kHeight);
}

void RestoreBackupWindow::fillList() {
    m_entries = BackupRestore::list(m_folder);
    for (int row = 0; row < m_entries.size(); ++row) {
        const BackupRestore::BackupEntry& entry = m_entries.at(row);
        // Giving the list as parent appends the item, so its row equals the index in m_entries.
        auto* item = new QTreeWidgetItem(m_list);
        QString time = entry.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (entry.beforeRestore) {
            time += kBeforeRestoreText;
        }
        item->setText(TimeColumn, time);
        item->setText(SizeColumn, sizeText(entry.size));
        item->setTextAlignment(SizeColumn, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(RecordsColumn, kRecordsUnreadText);
        item->setToolTip(TimeColumn, entry.fileName);
    }
    // Sized only after the rows are in. Until then readCurrentRecords() finds its row out of range
    // and returns, so a signal during filling starts no reading.
    m_recordsAsked = QList<bool>(m_entries.size(), false);
    m_emptyNote->setVisible(m_entries.isEmpty());
    if (!m_entries.isEmpty()) {
        m_list->setCurrentItem(m_list->topLevelItem(0));
    }
    // The list may have made the first row current already, as its rows came.
    readCurrentRecords();
    updateButtons();
}

void RestoreBackupWindow::readCurrentRecords() {
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    // The row is -1 when nothing is current. The flag allows one read per file, though the signal
    // comes again each time the user returns to the row; a failed read is not repeated either.
    if (row < 0 || row >= m_recordsAsked.size() || m_recordsAsked.at(row)) {
        return;
    }
    m_recordsAsked[row] = true;
    m_list->topLevelItem(row)->setText(RecordsColumn, kRecordsReadingText);
    // The task gets its own copy of the path and so does not touch the window's members; the row
    // number is kept for the callback.
    const QString path = m_entries.at(row).path;
    AsyncTask::run(
        m_context.threadPool(), this, [path] { return BackupRestore::readAccounts(path); },
        [this, row](const BackupRestore::AccountsRead& read) {
            // What the row shows is what the restore compares with the file.
            if (read.ok && row < m_entries.size()) {
                m_entries[row].accountsShown = true;
                m_entries[row].accounts = read.accounts;
            }
            if (QTreeWidgetItem* item = m_list->topLevelItem(row)) {
                item->setText(RecordsColumn, recordsText(read));
                item->setToolTip(RecordsColumn, item->text(RecordsColumn));
            }
        });
}

void RestoreBackupWindow::updateButtons() {
    // Both tests are needed, because an item can stay current after its selection is cleared.
    m_restore->setEnabled(!m_restoring && m_list->currentItem() != nullptr &&
                          !m_list->selectedItems().isEmpty());
    m_cancel->setEnabled(!m_restoring);
    m_list->setEnabled(!m_restoring);
}

void RestoreBackupWindow::restoreChosen() {
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    // Checked here as well as in updateButtons(), because a double click on a row does not pass
    // through the button.
    if (m_restoring || row < 0 || row >= m_entries.size()) {
        return;
    }
    if (!m_prompter.askYesNo(this, kConfirmText)) {
        return;
    }
    // Set only after the user agrees, and before the task starts, so a second restore cannot begin
    // and reject() does nothing until restoreDone() clears it.
    m_restoring = true;
    updateButtons();
    m_busy->start();
    AppContext& context = m_context;
    // Entry and folder are copied for the task, so it does not read the window's members. The
    // context is captured by reference and must outlive the task.
    const BackupRestore::BackupEntry entry = m_entries.at(row);
    const QString folder = m_folder;
    AsyncTask::run(
        m_context.threadPool(), this,
        [&context, entry, folder] { return BackupRestore::restore(context, entry, folder); },
        [this](const BackupRestore::Outcome& outcome) { restoreDone(outcome); });
}

void RestoreBackupWindow::restoreDone(const BackupRestore::Outcome& outcome) {
    m_busy->stop();
    m_restoring = false;
    updateButtons();
    // After a failure the window stays open with its buttons released, so the user can try again
    // or choose another backup.
    if (outcome.result != BackupRestore::Result::Restored) {
        m_prompter.remind(this, BackupRestore::failureText(outcome.result));
        return;
    }
    // Shown before the announcement, so the user has read the message by the time others respond
    // to the replaced ledger.
    m_prompter.congratulate(this, kRestoredText);
    m_context.ledgerEvents().announceReplaced(true);
    accept();
}

// Escape and the title bar's close button also arrive here, so this one test keeps the window open
// while a restore is running.
void RestoreBackupWindow::reject() {
    if (!m_restoring) {
        QDialog::reject();
    }
}
