#pragma once

#include <QStringList>

#include <vector>

#include "core/recordlist/PackedRecord.h"

// Rows read by the loader, handed to the model on the window's thread. String numbers count
// from the start of the load: newStrings are the strings first met in this batch, numbered on
// from the ones of the earlier batches of the same load (number 0, "", is implied).
struct LoadedRowBatch {
    std::vector<PackedRecord> rows;
    QStringList newStrings;
    std::vector<char16_t> text;  // remark and odd time texts of this batch
};
