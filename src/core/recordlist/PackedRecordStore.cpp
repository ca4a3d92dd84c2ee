#include "core/recordlist/PackedRecordStore.h"

#include <algorithm>

void PackedRecordStore::push_back(const PackedRecord& row) {
    if (m_count == m_chunks.size() * kChunkRows) {
        m_chunks.emplace_back(new PackedRecord[kChunkRows]);
    }
    (*this)[m_count++] = row;
}

void PackedRecordStore::erase(size_t first, size_t count) {
    if (first >= m_count || count == 0) {
        return;
    }
    count = std::min(count, m_count - first);
    for (size_t i = first; i + count < m_count; ++i) {
        (*this)[i] = (*this)[i + count];
    }
    m_count -= count;
    m_chunks.resize((m_count + kChunkRows - 1) / kChunkRows);
}

void PackedRecordStore::clear() {
    std::vector<std::unique_ptr<PackedRecord[]>>().swap(m_chunks);
    m_count = 0;
}
