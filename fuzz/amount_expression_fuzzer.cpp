// libFuzzer target for the amount expression evaluator: whatever is typed into an amount cell,
// evaluation must end, must not touch memory it does not own, and must give either "" or a
// finite number text.
#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/records/AmountExpression.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Read the bytes as UTF-8 (what typing produces) and, for even lengths, also as UTF-16 so
    // unpaired surrogates and any code unit reach the evaluator.
    const QString utf8 =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString inputs[2] = {utf8, QString()};
    if (size % 2 == 0) {
        inputs[1] = QString::fromUtf16(reinterpret_cast<const char16_t*>(data),
                                       static_cast<qsizetype>(size / 2));
    }
    for (const QString& input : inputs) {
        const QString result = evaluateAmount(input);
        if (result.isEmpty()) {
            continue;
        }
        bool ok = false;
        const double value = result.toDouble(&ok);
        if (!ok || !std::isfinite(value)) {
            std::abort();  // only "" or a finite number may reach a cell or the database
        }
    }
    return 0;
}
