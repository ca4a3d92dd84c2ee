/*
 * Stores records in fixed-capacity chunks, each with memory-mapped rows and one shared text
 * buffer. Rows arrive singly through push_back or as whole chunks through adopt, and both keep
 * every chunk but the last full. A row's texts are found by position, so rows are appended in
 * order.
 */
#include "core/recordlist/PackedRecordStore.h"

#include <sys/mman.h>

#include <bit>
#include <new>

PackedRecordChunk::PackedRecordChunk(size_t capacity, bool populate) : m_capacity(capacity) {
    m_bytes = capacity * sizeof(PackedRecord);
    void* memory = mmap(nullptr, m_bytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | (populate ? MAP_POPULATE : 0), -1, 0);
    if (memory == MAP_FAILED) {
        // Throwing here means the destructor never runs, so munmap is not given a failed mapping.
        throw std::bad_alloc();
    }
    // Fresh anonymous pages are zero: the rows are default rows already.
    m_rows = static_cast<PackedRecord*>(memory);
}

PackedRecordChunk::~PackedRecordChunk() {
    munmap(m_rows, m_bytes);
}

bool PackedRecordChunk::append(PackedRecord row, std::u16string_view oddTime,
                               std::u16string_view remark) {
    if (full()) {
        return false;
    }
    if (row.oddTime()) {
        // The length comes from the text itself; the caller only has to mark the time as odd. For
        // a packed time, oddTime is ignored.
        row.setOddTimeLength(oddTime.size());
        m_text.insert(m_text.end(), oddTime.begin(), oddTime.end());
    }
    m_text.insert(m_text.end(), remark.begin(), remark.end());
    row.textEnd = static_cast<quint32>(m_text.size());
    m_rows[m_size++] = row;
    return true;
}

std::u16string_view PackedRecordChunk::timeText(size_t i) const {
    const PackedRecord& row = m_rows[i];
    // Empty for a packed time. The view points into the chunk's buffer, so a later append may
    // invalidate it.
    return {m_text.data() + textStart(i), row.oddTimeLength()};
}

std::u16string_view PackedRecordChunk::remark(size_t i) const {
    const PackedRecord& row = m_rows[i];
    const size_t start = textStart(i) + row.oddTimeLength();
    return {m_text.data() + start, row.textEnd - start};
}

void PackedRecordStore::setChunkRows(size_t rows) {
    // Existing chunks keep their old capacity, so the size can change only while the store is
    // empty.
    if (!empty()) {
        return;
    }
    // Rounded up to a power of two so that shift and mask describe the same size: 1000 rows become
    // 1024, with shift 10 and mask 1023.
    const size_t rounded = std::bit_ceil(rows < 1 ? size_t{1} : rows);
    m_shift = std::countr_zero(rounded);
    m_mask = rounded - 1;
}

void PackedRecordStore::push_back(const PackedRecord& row, std::u16string_view oddTime,
                                  std::u16string_view remark) {
    if (m_chunks.empty() || m_chunks.back()->full()) {
        m_chunks.push_back(std::make_unique<PackedRecordChunk>(chunkRows()));
    }
    m_chunks.back()->append(row, oddTime, remark);
    ++m_count;
}

// A partly filled chunk is accepted but blocks further adoption until push_back has filled it. The
// chunk is taken by value, so a refused one is destroyed.
bool PackedRecordStore::adopt(std::unique_ptr<PackedRecordChunk> chunk) {
    if (!chunk || chunk->capacity() != chunkRows() ||
        (!m_chunks.empty() && !m_chunks.back()->full())) {
        return false;
    }
    m_count += chunk->size();
    m_chunks.push_back(std::move(chunk));
    return true;
}

void PackedRecordStore::clear() {
    // Swapping with an empty vector also releases the pointer array, which clear() would keep.
    std::vector<std::unique_ptr<PackedRecordChunk>>().swap(m_chunks);
    m_count = 0;
}
