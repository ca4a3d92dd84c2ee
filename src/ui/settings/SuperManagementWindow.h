#pragma once

#include <QDialog>

class AppContext;
class Prompter;
class QCheckBox;
class QPushButton;
struct SuperSettings;

// "账本超级管理": which operations ask for the ledger password, the operation log switch and
// the time lock of new records. Opened modeless through the password gate by the advanced
// settings window, which owns it; it deletes itself when closed. The boxes show the options in
// force when it opens; "保存设置" stores them all and closes the window, closing it any other
// way changes nothing. "管理操作日志" opens the log window modally; "从备份还原…" the list of
// backups to restore one from.
class SuperManagementWindow : public QDialog {
    Q_OBJECT
public:
    SuperManagementWindow(AppContext& context, Prompter& prompter, QWidget* parent = nullptr);

    // The log could not be switched on.
    static inline const QString kLogOpenFailedText =
        QStringLiteral("操作日志无法打开，日志没有开启！");

signals:
    // The options were saved (the window closes right after).
    void saved();

private:
    void showOptions(const SuperSettings& options);
    SuperSettings chosenOptions() const;
    void save();
    void openLogManagement();
    // "从备份还原…": the list of backups, window-modal over this window.
    void openRestore();

    AppContext& m_context;
    Prompter& m_prompter;
    QCheckBox* m_protectEdit = nullptr;
    QCheckBox* m_protectDelete = nullptr;
    QCheckBox* m_protectCompareChart = nullptr;
    QCheckBox* m_protectItemChart = nullptr;
    QCheckBox* m_protectExport = nullptr;
    QCheckBox* m_protectPrint = nullptr;
    QCheckBox* m_logOn = nullptr;
    QCheckBox* m_lockRecordTime = nullptr;
    QPushButton* m_manageLog = nullptr;
    QPushButton* m_save = nullptr;
};
