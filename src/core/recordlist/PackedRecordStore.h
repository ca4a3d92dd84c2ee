#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "core/recordlist/PackedRecord.h"

// A run of rows and the texts they refer to. The rows are mapped straight from the system, not
// taken from malloc, so a list that goes gives its memory back at once whatever thread made it.
class PackedRecordChunk {
public:
    // populate: the pages are made at once, in one call, rather than one fault at a time as
    // rows are written (for a chunk that will be filled, such as the loader's).
    explicit PackedRecordChunk(size_t capacity, bool populate = false);
    ~PackedRecordChunk();
    PackedRecordChunk(const PackedRecordChunk&) = delete;
    PackedRecordChunk& operator=(const PackedRecordChunk&) = delete;

    size_t capacity() const { return m_capacity; }
    size_t size() const { return m_size; }
    bool full() const { return m_size == m_capacity; }
    PackedRecord& operator[](size_t i) { return m_rows[i]; }
    const PackedRecord& operator[](size_t i) const { return m_rows[i]; }

    // Appends a row whose texts are oddTime (when row.oddTime(), the time text) and remark;
    // sets the row's time length and textEnd. False when the chunk is full.
    bool append(PackedRecord row, std::u16string_view oddTime, std::u16string_view remark);
    // The texts of row i.
    std::u16string_view timeText(size_t i) const;
    std::u16string_view remark(size_t i) const;
    // Gives back the text buffer's spare capacity.
    void shrink() { m_text.shrink_to_fit(); }
    std::vector<char16_t>& text() { return m_text; }

private:
    size_t textStart(size_t i) const { return i == 0 ? 0 : m_rows[i - 1].textEnd; }

    PackedRecord* m_rows = nullptr;
    size_t m_capacity = 0;
    size_t m_bytes = 0;
    size_t m_size = 0;
    std::vector<char16_t> m_text;
};

// Rows of the list in chunks of a fixed number of rows (a power of two): appending never moves
// the rows already kept, and the loader hands over whole chunks it filled on its worker, so a
// load copies no row.
class PackedRecordStore {
public:
    static constexpr size_t kDefaultChunkRows = 4096;

    PackedRecordStore() { setChunkRows(kDefaultChunkRows); }

    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    size_t chunkRows() const { return size_t{1} << m_shift; }
    // Rows per chunk, rounded up to a power of two; only while the store is empty.
    void setChunkRows(size_t rows);

    PackedRecord& operator[](size_t i) { return (*m_chunks[i >> m_shift])[i & m_mask]; }
    const PackedRecord& operator[](size_t i) const { return (*m_chunks[i >> m_shift])[i & m_mask]; }
    std::u16string_view timeText(size_t i) const {
        return m_chunks[i >> m_shift]->timeText(i & m_mask);
    }
    std::u16string_view remark(size_t i) const {
        return m_chunks[i >> m_shift]->remark(i & m_mask);
    }

    void push_back(const PackedRecord& row, std::u16string_view oddTime,
                   std::u16string_view remark);
    // Takes over a chunk of chunkRows() capacity. Every chunk but the last must be full.
    bool adopt(std::unique_ptr<PackedRecordChunk> chunk);
    void clear();

private:
    std::vector<std::unique_ptr<PackedRecordChunk>> m_chunks;
    size_t m_count = 0;
    int m_shift = 0;
    size_t m_mask = 0;
};
