#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "core/recordlist/PackedRecord.h"

// Rows of the list in chunks of a fixed size: appending never moves the rows already kept, so
// a long load neither copies the list over and over nor leaves freed copies behind.
class PackedRecordStore {
public:
    static constexpr size_t kChunkRows = 4096;

    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    PackedRecord& operator[](size_t i) { return m_chunks[i / kChunkRows][i % kChunkRows]; }
    const PackedRecord& operator[](size_t i) const {
        return m_chunks[i / kChunkRows][i % kChunkRows];
    }
    void push_back(const PackedRecord& row);
    // Removes count rows from first on; the rows after them move up. Chunks no longer needed
    // are given back.
    void erase(size_t first, size_t count);
    void clear();

private:
    std::vector<std::unique_ptr<PackedRecord[]>> m_chunks;
    size_t m_count = 0;
};
