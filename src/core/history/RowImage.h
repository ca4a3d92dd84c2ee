#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "core/store/Statement.h"

// The full stored values of a row of the records, loans or repayments table, as the change
// history keeps them: one compact byte string per row that gives back every value exactly (its
// storage class, a number's every bit, a text's bytes), so a row restored from it is the row that
// was there; whole numbers and lengths as variable-length integers, REALs as their 8 bytes. Two
// images are equal exactly when the rows' stored values are.
namespace RowImage {

enum class Table : int { Records = 0, Loans = 1, Repayments = 2 };
inline constexpr int kTableCount = 3;

// The table's name in the ledger and its columns after the id, in image order.
const QString& tableName(Table table);
const QStringList& columns(Table table);
// "select id, <columns> from <table> where": the start of a read of whole rows.
QString selectRows(Table table);

// The image of columns [first, first + count) of the reader's current row.
QByteArray encode(const Statement::RowReader& reader, int first, int count);
// The values of an image in column order, for binding: qint64, double, QString, QByteArray or
// a null QVariant. Empty for an image that cannot be read.
QVariantList values(QByteArrayView image);
// The values as a person reads them: numbers as SQLite writes them, texts as they are.
QStringList texts(QByteArrayView image);

}  // namespace RowImage
