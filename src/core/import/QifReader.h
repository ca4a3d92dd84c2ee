#pragma once

#include <QStringList>
#include <QStringView>

#include "core/import/BillRow.h"

// QIF: "!Type:Bank" (Cash, CCard, Oth A, Oth L) blocks of records, each field a line starting
// with its letter (D date, T or U signed amount, P payee, M memo, L category — "[Account]" is a
// transfer —, N number, C cleared, S/E/$ splits, A address), "^" ending a record. QIF names no
// encoding, no ids and no date order: the order is the one every date of the file allows, and the
// decimal mark is the one the file's amounts agree on.
namespace QifReader {

// True when the text has a "!Type:" line near its top.
bool looksLikeQif(QStringView text);

// The records of the transaction blocks (lists of categories, classes or memorised payees are no
// transactions and are passed over). When the dates allow more than one order, dateOrders lists
// them ("ymd", "mdy", "dmy") and the rows are read in dateOrder when it is one of them, else in
// the first (orders that read every date as the same day are not offered); a record whose date or
// amount cannot be read is kept as unreadable. A split record gives one row per part, each of the
// record's date, with the part's category, memo and amount.
BillReadResult read(QStringView text, const QString& dateOrder = QString());

}  // namespace QifReader
