/*
 * Builds the two kinds of date box through one shared set-up; the parent passed in owns the box.
 */
#include "ui/common/DateTimeBox.h"

#include <QDateEdit>
#include <QDateTimeEdit>

namespace {

// A template so that each caller gets its own box type back without a cast.
template <typename Box>
Box* setUp(Box* box, const QString& format, const QString& objectName) {
    // Without a name the box keeps Qt's empty object name.
    if (!objectName.isEmpty()) {
        box->setObjectName(objectName);
    }
    box->setDisplayFormat(format);
    box->setCalendarPopup(true);
    return box;
}

}  // namespace

QDateTimeEdit* DateTimeBox::dateTime(QWidget* parent, const QString& objectName) {
    return setUp(new QDateTimeEdit(parent), kDateTimeFormat, objectName);
}

QDateEdit* DateTimeBox::date(QWidget* parent, const QString& objectName) {
    return setUp(new QDateEdit(parent), kDateFormat, objectName);
}
