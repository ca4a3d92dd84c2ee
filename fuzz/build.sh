#!/bin/sh
# Builds the fuzzers of the amount expression and of the formula columns (not part of the CMake
# build):
#   fuzz/build.sh && nice -n 19 fuzz/amount_expression_fuzzer -jobs=1 -max_total_time=600 \
#       fuzz/corpus-work fuzz/corpus
#   fuzz/build.sh && nice -n 19 fuzz/formula_fuzzer -jobs=1 -max_total_time=600 -timeout=1 \
#       -report_slow_units=1 fuzz/formula-corpus-work fuzz/formula-corpus
#   fuzz/build.sh && nice -n 19 fuzz/bill_reader_fuzzer -jobs=1 -max_total_time=600 -timeout=2 \
#       -max_len=65536 fuzz/bill-corpus-work fuzz/bill-corpus
# (the bill reader fuzzer covers the CSV, OFX and QIF readers; the seeds in fuzz/bill-corpus are
# the text fixtures of the import tests)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
clang++ -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root/src" $(pkg-config --cflags Qt6Core) \
    "$here/amount_expression_fuzzer.cpp" \
    "$root/src/core/records/AmountExpression.cpp" \
    "$root/src/core/text/TextFormats.cpp" \
    $(pkg-config --libs Qt6Core) \
    -o "$here/amount_expression_fuzzer"
clang++ -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root/src" $(pkg-config --cflags Qt6Core) \
    "$here/formula_fuzzer.cpp" \
    "$root/src/core/print/FormulaEvaluator.cpp" \
    "$root/src/core/text/TextFormats.cpp" \
    $(pkg-config --libs Qt6Core) \
    -o "$here/formula_fuzzer"
import="$root/src/core/import"
clang++ -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root/src" $(pkg-config --cflags Qt6Core) \
    "$here/bill_reader_fuzzer.cpp" \
    "$import/BillAmount.cpp" "$import/BillDates.cpp" "$import/BillLayout.cpp" \
    "$import/BillMapper.cpp" "$import/BillTableReader.cpp" "$import/BillText.cpp" \
    "$import/CategoryRules.cpp" "$import/CsvTable.cpp" "$import/ImportCandidate.cpp" \
    "$import/OfxReader.cpp" "$import/QifReader.cpp" \
    "$root/src/core/export/Gb18030Table.cpp" "$root/src/core/text/Gb18030.cpp" \
    "$root/src/core/text/TextFormats.cpp" \
    $(pkg-config --libs Qt6Core) \
    -o "$here/bill_reader_fuzzer"
