#include "ui/common/Prompter.h"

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
    return static_cast<QMessageBox::StandardButton>(box.exec());
}
