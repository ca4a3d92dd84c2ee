#pragma once

#include <QDialog>
#include <QPointer>

#include "core/settings/AdvancedSettings.h"

class AppContext;
class ColorPickWindow;
class Prompter;
class QButtonGroup;
class QCheckBox;
class QColor;
class QComboBox;
class QLineEdit;
class QPushButton;
class SuperManagementWindow;

// The everyday options: what the main window loads after login and after new records, the rows
// of the entry grids, the close button, automatic backup and its folder, the print mode, the
// time display and the row highlighting with its two colours. Opens from the values in memory
// (备份位置 from set.ini); "保存设置" saves through saveAdvancedSettings() and accepts the window,
// after which the main window applies the new display settings. Closing it any other way saves
// nothing, except that a colour picked here is in force in memory at once.
// Controls carry object names (tests find them with findChild).
class AdvancedSettingsWindow : public QDialog {
    Q_OBJECT
public:
    AdvancedSettingsWindow(AppContext& context, Prompter& prompter, QWidget* parent = nullptr);

    // The colour chooser, made by the first click on "文字" or "背景"; nullptr before.
    ColorPickWindow* colourPicker() const { return m_picker; }
    // The super-management window opened from here; nullptr when none is open.
    SuperManagementWindow* superManagement() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showForm(const AdvancedSettings& form);
    AdvancedSettings readForm() const;
    void paintColourButtons();
    void chooseBackupFolder();
    void openBackupFolder();
    // colourTarget 1: the text colour, 2: the background colour.
    void pickColour(int colourTarget);
    void colourPicked(const QColor& colour);
    void openLedgerInfo();
    // "账本超级管理": always behind the password gate; opens one modeless window owned by this one.
    void openSuperManagement();
    void save();

    AppContext& m_context;
    Prompter& m_prompter;
    QPointer<SuperManagementWindow> m_superManagement;

    QButtonGroup* m_loadGroup = nullptr;
    QButtonGroup* m_reloadGroup = nullptr;
    QComboBox* m_rows = nullptr;
    QButtonGroup* m_closeGroup = nullptr;
    QCheckBox* m_backup = nullptr;
    QCheckBox* m_budgetWarnings = nullptr;
    QPushButton* m_chooseFolder = nullptr;
    QLineEdit* m_backupDir = nullptr;
    QLineEdit* m_keptBackups = nullptr;
    QLineEdit* m_historyDays = nullptr;  // 修改历史保留天数
    QButtonGroup* m_printGroup = nullptr;
    QButtonGroup* m_timeGroup = nullptr;
    QComboBox* m_colourMode = nullptr;
    QPushButton* m_textColour = nullptr;
    QPushButton* m_backColour = nullptr;
    ColorPickWindow* m_picker = nullptr;
    int m_colourTarget = 1;
};
