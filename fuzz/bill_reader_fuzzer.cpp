// libFuzzer target for the bill readers: whatever bytes a file holds, the CSV table reader (with
// every built-in layout), the OFX reader and the QIF reader must end, must not touch memory they
// do not own, and must give rows that are either unreadable with a reason or carry a valid time
// and a finite, non-negative amount. The rows then go through the mapping to records.
#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/import/BillMapper.h"
#include "core/import/BillTableReader.h"
#include "core/import/BillText.h"
#include "core/import/CsvTable.h"
#include "core/import/OfxReader.h"
#include "core/import/QifReader.h"

namespace {

void check(const BillReadResult& result) {
    for (const BillRow& row : result.rows) {
        if (!row.readable) {
            if (row.problem.isEmpty()) {
                std::abort();
            }
            continue;
        }
        if (!row.time.isValid() || !std::isfinite(row.amount) || row.amount < 0) {
            std::abort();
        }
    }
    const ImportCandidates candidates = BillMapper::map(result, {});
    if (candidates.size() != result.rows.size()) {
        std::abort();  // a row dropped silently
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = BillText::decode(bytes);

    const TableRows rows = CsvTable::parse(text);
    if (const std::optional<BillTableReader::HeaderMatch> header =
            BillTableReader::findHeader(rows, BillLayout::builtIn())) {
        check(BillTableReader::readRows(rows, *header));
    } else {
        BillTableReader::guessHeader(rows);
    }
    check(OfxReader::read(text));
    const BillReadResult qif = QifReader::read(text);
    check(qif);
    for (const QString& order : qif.dateOrders) {
        check(QifReader::read(text, order));
    }
    return 0;
}
