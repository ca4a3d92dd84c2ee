#pragma once

#include <QLineEdit>

// The password box of every window: typed text is hidden and each character shows as "*".
class PasswordEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit PasswordEdit(const QString& objectName, QWidget* parent = nullptr);
};
