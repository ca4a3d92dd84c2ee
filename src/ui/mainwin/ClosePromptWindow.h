#pragma once

#include <QDialog>

class AppContext;
class QCheckBox;
class QPushButton;
class QRadioButton;

// "关闭提示：": asked when the main window's close button is clicked and the close mode is neither
// "a" nor "b". Where the desktop shows no system tray, the tray choice says what it does there:
// the window is minimised to the taskbar. "确定" stores the close mode the answer gives (memory and
// set.ini) and accepts; the main window then hides to the tray or ends the program, as toTray()
// says. "取消" rejects and nothing changes. Window-modal over the main window, which owns it;
// deletes itself when closed.
class ClosePromptWindow : public QDialog {
    Q_OBJECT
public:
    // trayAvailable: the desktop shows a system tray.
    ClosePromptWindow(AppContext& context, QWidget* mainWindow, bool trayAvailable);

    // After "确定": true when the tray button was ticked.
    bool toTray() const;

private:
    void confirm();

    AppContext& m_context;
    QRadioButton* m_trayChoice = nullptr;
    QRadioButton* m_exitChoice = nullptr;
    QCheckBox* m_dontAskAgain = nullptr;
};
