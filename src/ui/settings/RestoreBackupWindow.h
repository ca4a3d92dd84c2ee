#pragma once

#include <QDialog>
#include <QList>

#include "core/backup/BackupRestore.h"

class AppContext;
class BusyBar;
class Prompter;
class QLabel;
class QPushButton;
class QTreeWidget;

// "从备份还原": the backups of the backup folder (备份位置 as set.ini holds it now) with their
// time, size and records per account, and the restore of the chosen one after a question. The
// records of a backup are read from its file on a worker when its row is chosen (the newest one
// at the opening): a folder of hundreds of large backups is not read whole for one look. The
// restore runs on a worker while the window takes no command. A refused or failed restore is told
// and changes nothing; after a restore the window tells the user to log in again, announces the
// restore to the whole program (AppContext::ledgerEvents) and closes. Window-modal over its parent;
// deletes itself when closed.
class RestoreBackupWindow : public QDialog {
    Q_OBJECT
public:
    RestoreBackupWindow(AppContext& context, Prompter& prompter, QWidget* parent = nullptr);

    // The folder listed.
    QString folder() const { return m_folder; }
    // A restore is running.
    bool isRestoring() const { return m_restoring; }

    static inline const QString kConfirmText = QStringLiteral(
        "确定要用所选备份还原账本吗？\r\n还原前会先备份当前账本，还原后需要重新登录。");
    static inline const QString kRestoredText = QStringLiteral("还原成功！请重新登录账本。");
    static inline const QString kRecordsUnreadText = QStringLiteral("选中后读取");
    static inline const QString kRecordsReadingText = QStringLiteral("读取中……");
    // After the time of a copy made before a restore.
    static inline const QString kBeforeRestoreText = QStringLiteral("（还原前的备份）");

protected:
    void reject() override;  // no closing while a restore runs

private:
    void fillList();
    // Reads the records of the current row's file unless they were read or are being read.
    void readCurrentRecords();
    void restoreChosen();
    void restoreDone(const BackupRestore::Outcome& outcome);
    void updateButtons();

    AppContext& m_context;
    Prompter& m_prompter;
    QString m_folder;
    QList<BackupRestore::BackupEntry> m_entries;
    QList<bool> m_recordsAsked;  // per row: its records were read or are being read
    QTreeWidget* m_list = nullptr;
    QLabel* m_emptyNote = nullptr;
    BusyBar* m_busy = nullptr;
    QPushButton* m_restore = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_restoring = false;
};
