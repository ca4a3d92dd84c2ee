/*
 * Sets up a masked line edit whose object name comes from the caller.
 */
#include "ui/common/PasswordEdit.h"

PasswordEdit::PasswordEdit(const QString& objectName, QWidget* parent) : QLineEdit(parent) {
    setObjectName(objectName);
    setEchoMode(QLineEdit::Password);
    setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // 42 is '*'
}
