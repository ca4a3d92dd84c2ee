// libFuzzer target for the formula columns' evaluator: whatever formula a user types and whatever
// the printed cells hold, evaluation must end quickly, must not touch memory it does not own, and
// must give a finite number.
//
// The input is read as UTF-8 and cut at the byte 0x01: the formula first, then column titles and
// cell texts in turns.
#include <QList>
#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/print/FormulaEvaluator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString input =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList parts = input.split(QChar(1));
    QList<FormulaCell> row;
    for (qsizetype i = 1; i + 1 < parts.size(); i += 2) {
        row.append({parts[i], parts[i + 1]});
    }
    const double value = evaluateFormula(parts.first(), row);
    if (!std::isfinite(value)) {
        std::abort();  // a cell shows a number, never inf or nan
    }
    return 0;
}
