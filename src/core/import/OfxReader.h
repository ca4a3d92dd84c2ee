#pragma once

#include <QDateTime>
#include <QStringView>

#include "core/import/BillRow.h"

// Bank statements in OFX: version 1.x (an SGML header of "NAME:VALUE" lines, leaf tags never
// closed) and 2.x (XML). Both are read by one scan of the tags: a leaf's value is the text after
// its opening tag up to the next tag.
namespace OfxReader {

// True when the text starts like an OFX file (its header, or an <OFX> element near the top).
bool looksLikeOfx(QStringView text);

// The STMTTRN transactions: DTPOSTED as the time, TRNAMT's sign as the direction, NAME (or PAYEE)
// as the counterparty, MEMO as the item, TRNTYPE as the bill's category, FITID as the id; ACCTID
// as the result's account. A transaction whose date or amount cannot be read is kept as
// unreadable.
BillReadResult read(QStringView text);

// DTPOSTED: YYYYMMDD[HHMMSS[.XXX]][[±hh[.mm]][:TZ]] as the local wall-clock time
// (BillDates::wallClock). A time without an offset is
// GMT; a date alone stays that date (it is never moved across midnight by the zone). Invalid when
// it is none.
QDateTime parseDate(QStringView text);

}  // namespace OfxReader
