#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// The program's shared text formats: amounts, dates and weekday names.
// Every window and worker formats through these so the texts agree everywhere.

// An amount as the record list shows it: at most 13 significant digits, no trailing
// zeros, no decimal point for whole numbers, exponent form only below 0.0001 or from 1e13.
QString amountText(double value);

// An amount as the record list's cells show it: the amount text, except that whole-number
// magnitudes the amount text would write in exponent form (from 1e13) are written out in fixed
// notation as long as a double holds their digits, that is below 1e15 (99999999999999 shows as
// 99999999999999, not 1e+14). Only the shown text differs; stored values keep the amount text.
QString listAmountText(double value);

// The amount text's digits (at most 13 significant, no trailing zeros) always in plain decimal
// form: 0.00001 and 10000000000000 instead of 1e-05 and 1e+13, so the text never holds an "e" or
// a sign inside it. A value that is not finite gives "0".
QString plainAmountText(double value);

// An amount as the status bar shows it: rounded to two decimals, halves away from zero.
QString formattedAmount(double value);

// An amount counts as zero when its magnitude is at most 0.0000001.
bool isZeroAmount(double value);

// The number a cell text stands for; a text that is not a number counts as 0.
double amountValue(const QString& text);

// The number at the start of a text: after leading blanks, an optional sign, digits with an
// optional decimal point and an optional exponent ("12.5元" gives 12.5, "3e2x" 300, "-.5" -0.5).
// A text that does not start with a number, or whose number is too large for a double, gives 0.
double leadingNumber(QStringView text);

// The leading decimal integer of a text ("50行" gives 50); a text without one gives 0.
int leadingInteger(const QString& text);

// YYYY-MM-DD HH:MM:SS, the form every DATETIME column holds.
QString dateTimeText(const QDateTime& value);

// YYYY-MM-DD.
QString dateText(const QDate& value);

// Parses a date-time text of the stored form; an invalid QDateTime when it does not parse.
QDateTime parseDateTimeText(const QString& text);

// "星期日" … "星期六".
QString weekdayName(const QDate& date);
