#pragma once

#include <QString>

class QDateEdit;
class QDateTimeEdit;
class QWidget;

// The date boxes of the windows, set up alike: the program's display format and a calendar that
// drops down. Their range and locale are Qt's defaults.
class DateTimeBox {
public:
    static inline const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    static inline const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

    // A box for a date and time ("yyyy-MM-dd HH:mm:ss").
    static QDateTimeEdit* dateTime(QWidget* parent, const QString& objectName = QString());
    // A box for a date alone ("yyyy-MM-dd").
    static QDateEdit* date(QWidget* parent, const QString& objectName = QString());
};
