#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "core/recordlist/PackedRecordStore.h"

// An amount stored as a text other than '' or as a BLOB: kept beside the rows for the sort.
struct OddAmount {
    qint64 id = 0;
    bool income = true;  // the income column, else the expense column
    Statement::ValueClass valueClass = Statement::ValueClass::Text;
    QString text;
};

// Rows read by the loader, handed to the model on the window's thread: whole chunks (only the
// load's last chunk may be partly filled). String numbers count from the start of the load
// with the model's fixed numbers first (see RecordListModel); newStrings are the strings first
// met in this batch, numbered on from those of the earlier batches of the same load, and
// newStringBlobs says which of them were stored as BLOBs.
struct LoadedRowBatch {
    std::vector<std::unique_ptr<PackedRecordChunk>> chunks;
    QStringList newStrings;
    std::vector<bool> newStringBlobs;
    std::vector<OddAmount> oddAmounts;

    size_t rowCount() const {
        size_t n = 0;
        for (const auto& c : chunks) {
            n += c->size();
        }
        return n;
    }
};
