/*
 * Builds a fixed-size window with a picture on the left and selectable text on the right, placed
 * once over its parent when it is created. Later calls to showStatus replace the caption and the
 * text but do not move it.
 */
#include "ui/mainwin/AccountStatusWindow.h"

#include <QFont>
#include <QLabel>

#include "ui/common/AppIcon.h"

namespace {
constexpr int kWidth = 950;
constexpr int kHeight = 192;
constexpr int kBottomGap = 50;
}  // namespace

AccountStatusWindow::AccountStatusWindow(QWidget* mainWindow) : QWidget(mainWindow, Qt::Window) {
    setWindowTitle(QStringLiteral("账目状态"));
    // The window is deleted when closed, so a pointer kept to it must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kWidth, kHeight);

    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("statusPicture"));
    m_picture->setGeometry(16, (kHeight - 128) / 2, 128, 128);
    m_picture->setPixmap(appPicture(128));

    m_text = new QLabel(QStringLiteral("Orlwen记账本"), this);
    m_text->setObjectName(QStringLiteral("statusText"));
    m_text->setGeometry(168, (kHeight - 104) / 2, 759, 104);
    m_text->setAttribute(Qt::WA_TranslucentBackground);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font = m_text->font();
    font.setPixelSize(15);
    m_text->setFont(font);

    if (mainWindow != nullptr) {
        placeOver(mainWindow);
    }
}

void AccountStatusWindow::showStatus(const QString& filterText, const QString& totalsText) {
    setWindowTitle(filterText);
    m_text->setText(paragraphText(totalsText));
}

QString AccountStatusWindow::paragraphText(const QString& totalsText) {
    QString text = totalsText;
    // A blank line between the figures; Qt labels break lines at "\n".
    return text.replace(QStringLiteral("，"), QStringLiteral("\n\n"));
}

// For a main window at (0, 100) measuring 1200 by 800 with its frame, top is 100 + 800 - 192 - 50
// = 658 and left is (1200 - 950) / 2 = 125. A main window narrower than 950 gives an offset to the
// left of its edge.
void AccountStatusWindow::placeOver(QWidget* mainWindow) {
    const QRect main = mainWindow->frameGeometry();
    const int top = main.top() + main.height() - kHeight - kBottomGap;
    const int left = main.left() + (main.width() - kWidth) / 2;
    move(left, top);
}
