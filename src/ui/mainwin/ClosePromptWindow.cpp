/*
 * Asks what the close button should do and hands the answer back to the main window. The
 * constructor builds the whole dialog, and the ticks of its buttons are the only record of the
 * answer. The confirm button stores that answer through MainWindowClose and then accepts, while
 * cancel goes straight to reject and stores nothing. toTray() reads a live radio button, so it has
 * to be called before the closed dialog is deleted.
 */
#include "ui/mainwin/ClosePromptWindow.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/backup/MainWindowClose.h"
#include "core/startup/AppContext.h"
#include "ui/common/AppIcon.h"

namespace {
constexpr int kWidth = 568;
constexpr int kHeight = 250;
constexpr int kPictureSize = 96;
}  // namespace

ClosePromptWindow::ClosePromptWindow(AppContext& context, QWidget* mainWindow, bool trayAvailable)
    : QDialog(mainWindow), m_context(context) {
    setWindowTitle(QStringLiteral("关闭提示："));
    setWindowIcon(appIcon());
    setWindowModality(Qt::WindowModal);
    // The dialog has to be created with new: a closed one deletes itself, which would be fatal for
    // an object on the stack.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(kWidth, kHeight);

    // The widgets are made without a parent; they become the dialog's children once their layouts
    // are joined to the one installed on this.
    auto* picture = new QLabel;
    picture->setObjectName(QStringLiteral("closePicture"));
    picture->setPixmap(appPicture(kPictureSize));
    picture->setFixedSize(kPictureSize, kPictureSize);

    auto* question = new QLabel(QStringLiteral("您点击了关闭按钮，您是想："));
    // Without a tray the window is minimised instead of hidden (it could never come back).
    m_trayChoice = new QRadioButton(trayAvailable ? QStringLiteral("最小化到系统托盘区，不退出程序")
                                                  : QStringLiteral("最小化到任务栏，不退出程序"));
    m_trayChoice->setObjectName(QStringLiteral("trayChoice"));
    m_exitChoice = new QRadioButton(QStringLiteral("退出程序"));
    m_exitChoice->setObjectName(QStringLiteral("exitChoice"));
    m_dontAskAgain = new QCheckBox(QStringLiteral("不再提醒"));
    m_dontAskAgain->setObjectName(QStringLiteral("dontAskAgain"));
    // The prompt is shown only for modes other than "a", so it normally opens on "退出程序".
    (context.settings().closeMode == QStringLiteral("a") ? m_trayChoice : m_exitChoice)
        ->setChecked(true);

    auto* ok = new QPushButton(QStringLiteral("确定"));
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(ok, &QPushButton::clicked, this, &ClosePromptWindow::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* choices = new QVBoxLayout;
    choices->setSpacing(12);
    choices->addWidget(question);
    choices->addSpacing(4);
    choices->addWidget(m_trayChoice);
    choices->addWidget(m_exitChoice);
    choices->addStretch(1);

    auto* upper = new QHBoxLayout;
    upper->setSpacing(24);
    upper->addWidget(picture, 0, Qt::AlignTop);
    upper->addLayout(choices, 1);

    auto* lower = new QHBoxLayout;
    lower->addWidget(m_dontAskAgain);
    lower->addStretch(1);
    lower->addWidget(ok);
    lower->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->addLayout(upper, 1);
    layout->addLayout(lower);
}

// The radio buttons share one parent, so ticking one clears the other, and false here means that
// exit is chosen.
bool ClosePromptWindow::toTray() const {
    return m_trayChoice->isChecked();
}

void ClosePromptWindow::confirm() {
    // Stored before accept(), so whoever handles the accepted signal already finds the new close
    // mode in the settings.
    MainWindowClose::rememberAnswer(m_context, m_trayChoice->isChecked(),
                                    m_dontAskAgain->isChecked());
    accept();
}
