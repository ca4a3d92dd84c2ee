#include "ui/common/Prompter.h"

#include <QGridLayout>
#include <QSpacerItem>

namespace {

// Room the title bar takes beside its text: the window icon and the close button, with margins.
constexpr int kTitleBarRoom = 150;

}  // namespace

int MessageBoxPrompter::minimumWidthForTitle(const QString& title, const QFont& font) {
    // Title bars use a font at least as large as the box's own; a little more room for a
    // bolder one.
    return QFontMetrics(font).horizontalAdvance(title) * 5 / 4 + kTitleBarRoom;
}

QMessageBox::StandardButton MessageBoxPrompter::prompt(QWidget* parent, Icon icon,
                                                       const QString& title, const QString& text,
                                                       QMessageBox::StandardButtons buttons) {
    QMessageBox::Icon boxIcon = QMessageBox::NoIcon;
    switch (icon) {
        case Icon::None:
            boxIcon = QMessageBox::NoIcon;
            break;
        case Icon::Information:
            boxIcon = QMessageBox::Information;
            break;
        case Icon::Warning:
            boxIcon = QMessageBox::Warning;
            break;
        case Icon::Error:
            boxIcon = QMessageBox::Critical;
            break;
        case Icon::Question:
            boxIcon = QMessageBox::Question;
            break;
    }
    // Texts carry Windows line breaks; a label shows "\n".
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(boxIcon, title, shown, buttons, parent);
    // A message box is as wide as its text, so a short text would cut the title ("O…：").
    // The box sizes itself from its layout, so the title's width goes in as a spacer.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(new QSpacerItem(minimumWidthForTitle(title, box.font()), 0,
                                      QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    return static_cast<QMessageBox::StandardButton>(box.exec());
}
