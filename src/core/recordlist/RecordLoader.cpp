#include "core/recordlist/RecordLoader.h"

#include <QMutexLocker>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "core/recordlist/LoadedRowBatch.h"
#include "core/recordlist/PackedRecord.h"
#include "core/recordlist/RecordListModel.h"
#include "core/store/Database.h"

struct RecordLoader::Shared {
    std::atomic<quint64> current{0};
};

namespace {

// Rows stepped per hold of the connection lock: short enough that another thread's transaction
// waits little, long enough that the lock costs nothing per row.
constexpr int kRowsPerLock = 128;

// The strings of one load and their numbers: an open-addressing table over the strings' bytes,
// kept in one buffer. Three columns of every row are looked up here; a node-based map spent
// about a tenth of a load hashing and following pointers.
class StringNumbers {
public:
    // The number of key, or 0 when it is new; then it is kept with the number given.
    quint32 findOrAdd(std::string_view key, quint32 numberIfNew) {
        if ((m_count + 1) * 2 > m_slots.size()) {
            grow();
        }
        const quint64 hash = hashOf(key);
        for (size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
            Slot& slot = m_slots[i];
            if (slot.number == 0) {
                slot = Slot{hash, static_cast<quint32>(m_bytes.size()),
                            static_cast<quint32>(key.size()), numberIfNew};
                m_bytes.append(key);
                ++m_count;
                return 0;
            }
            if (slot.hash == hash && slot.length == key.size() &&
                std::string_view(m_bytes).substr(slot.offset, slot.length) == key) {
                return slot.number;
            }
        }
    }
    size_t size() const { return m_count; }

private:
    struct Slot {
        quint64 hash = 0;
        quint32 offset = 0;
        quint32 length = 0;
        quint32 number = 0;  // 0: free
    };

    static quint64 hashOf(std::string_view key) {
        quint64 h = 0x9E3779B97F4A7C15ULL ^ key.size();
        const char* p = key.data();
        size_t n = key.size();
        const auto mix = [&h](quint64 word) {
            h = (h ^ word) * 0xBF58476D1CE4E5B9ULL;
            h ^= h >> 31;
        };
        for (; n >= 8; p += 8, n -= 8) {
            quint64 word = 0;
            std::memcpy(&word, p, 8);
            mix(word);
        }
        if (n > 0) {
            quint64 word = 0;
            std::memcpy(&word, p, n);
            mix(word);
        }
        h *= 0x94D049BB133111EBULL;
        return h ^ (h >> 29);
    }

    void grow() {
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(old.empty() ? 64 : old.size() * 2, Slot{});
        m_mask = m_slots.size() - 1;
        for (const Slot& slot : old) {
            if (slot.number != 0) {
                size_t i = slot.hash & m_mask;
                while (m_slots[i].number != 0) {
                    i = (i + 1) & m_mask;
                }
                m_slots[i] = slot;
            }
        }
    }

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    size_t m_count = 0;
    std::string m_bytes;
};

// Appends UTF-8 text as UTF-16. A byte that starts no well-formed sequence becomes U+FFFD and
// decoding goes on with the next byte; a sequence cut short by the end of the text becomes one
// U+FFFD. Written through a pointer into room made at once (UTF-16 never needs more units than
// UTF-8 has bytes): every remark of a load passes here.
void appendUtf8(std::vector<char16_t>& out, const unsigned char* p, int n) {
    const size_t start = out.size();
    out.resize(start + static_cast<size_t>(n));
    char16_t* q = out.data() + start;
    const unsigned char* end = p + n;
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            *q++ = c;
            ++p;
            continue;
        }
        int extra = 0;
        char32_t code = 0;
        char32_t minimum = 0;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            code = c & 0x1F;
            minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            code = c & 0x0F;
            minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            code = c & 0x07;
            minimum = 0x10000;
        } else {
            *q++ = 0xFFFD;
            ++p;
            continue;
        }
        if (end - p <= extra) {
            bool cutShort = true;
            for (const unsigned char* r = p + 1; r < end; ++r) {
                cutShort = cutShort && (*r & 0xC0) == 0x80;
            }
            *q++ = 0xFFFD;
            if (cutShort) {
                break;
            }
            ++p;
            continue;
        }
        bool good = true;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) {
                good = false;
                break;
            }
            code = (code << 6) | (p[i] & 0x3F);
        }
        if (!good || code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            *q++ = 0xFFFD;
            ++p;
            continue;
        }
        p += extra + 1;
        if (code >= 0x10000) {
            code -= 0x10000;
            *q++ = static_cast<char16_t>(0xD800 + (code >> 10));
            *q++ = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            *q++ = static_cast<char16_t>(code);
        }
    }
    out.resize(static_cast<size_t>(q - out.data()));
}

using Deliver = std::function<void(std::shared_ptr<LoadedRowBatch>)>;
using ValueClass = Statement::ValueClass;
using AmountKind = PackedRecord::AmountKind;

// A row read and not yet in a chunk: its texts lie in the run's text buffer.
struct PendingRow {
    PackedRecord row;
    size_t oddTimeStart = 0;
    size_t oddTimeLength = 0;
    size_t remarkStart = 0;
    size_t remarkLength = 0;
};

// The storage class and value of a time as SQLite compares it: two times are equal when SQLite
// sorts them as equal (numbers by value, texts and BLOBs by their bytes).
struct TimeValue {
    ValueClass valueClass = ValueClass::Null;
    double number = 0;
    std::string bytes;

    bool equals(const Statement::Cell& cell) const {
        if (cell.valueClass != valueClass) {
            return false;
        }
        switch (valueClass) {
            case ValueClass::Null:
                return true;
            case ValueClass::Number:
                return cell.number == number;
            default:
                return cell.bytes == bytes;
        }
    }
    void assign(const Statement::Cell& cell) {
        valueClass = cell.valueClass;
        number = cell.number;
        bytes.assign(cell.bytes);
    }
};

// Rows as stepped under the connection lock, before they become list rows: every cell's
// storage class, and either a number's value (the amount columns) or where its bytes lie in the
// block's buffer (texts, BLOBs, and numbers in the text columns as SQLite writes them). Twelve
// bytes a cell: the stepping thread writes every row's cells, so they are kept small.
struct RawCell {
    quint32 first = 0;   // the offset, or the low half of a number's bits
    quint32 second = 0;  // the length, or the high half of a number's bits
    ValueClass valueClass = ValueClass::Null;

    void setNumber(double value) {
        const auto bits = std::bit_cast<quint64>(value);
        first = static_cast<quint32>(bits);
        second = static_cast<quint32>(bits >> 32);
    }
    double number() const {
        return std::bit_cast<double>((static_cast<quint64>(second) << 32) | first);
    }
};

// How a raw row joins the list.
enum RawRowFlag : quint8 {
    kPlainRow = 0,
    kDropHeldRun = 1,  // the rows of the held run come again, in id order: drop them first
    kInIdOrder = 2,    // a row of a long run read on its own: in order already
};

struct RawBlock {
    static constexpr size_t kRows = 1024;
    std::vector<qint64> ids;
    std::vector<quint8> flags;
    std::vector<RawCell> cells;  // RecordQuery::SelectedFieldCount a row
    std::string bytes;
    bool last = false;    // the statement has ended (or stopped)
    bool failed = false;  // with last: it stopped with an error

    size_t rows() const { return ids.size(); }
};

// One row of a RawBlock, read as a Statement row is read.
struct RawRow {
    const RawBlock& block;
    size_t row;

    // The amount columns give a number's value; the text columns a number's text (utf8()).
    Statement::Cell cell(int column) const {
        const RawCell& c = block.cells[row * RecordQuery::SelectedFieldCount + column];
        Statement::Cell cell;
        cell.valueClass = c.valueClass;
        if (c.valueClass == ValueClass::Text || c.valueClass == ValueClass::Blob) {
            cell.bytes = {block.bytes.data() + c.first, c.second};
        } else if (c.valueClass == ValueClass::Number && isAmount(column)) {
            cell.number = c.number();
        }
        return cell;
    }
    // A number's text as SQLite writes it (text columns only).
    std::string_view utf8(int column) const {
        const RawCell& c = block.cells[row * RecordQuery::SelectedFieldCount + column];
        return {block.bytes.data() + c.first, c.second};
    }
    static bool isAmount(int column) {
        return column == RecordQuery::IncomeField || column == RecordQuery::ExpenseField;
    }
};

// The blocks on their way from the thread that steps the statement to the one that makes the
// list rows; a few at most, so the rows in flight stay a small part of the list. On cache lines
// of its own, as both threads use it.
class alignas(64) RawBlockQueue {
public:
    // False, with the block dropped, once the reading side has stopped.
    bool push(std::unique_ptr<RawBlock> block) {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_blocks.size() >= kMaxBlocks && !m_stopped) {
            m_pushWaiting = true;
            m_notFull.wait(lock, [this] { return m_blocks.size() < kMaxBlocks || m_stopped; });
            m_pushWaiting = false;
        }
        if (m_stopped) {
            return false;
        }
        const bool last = block->last;
        m_blocks.push_back(std::move(block));
        if (m_popWaiting && (m_blocks.size() >= kWakeBlocks || last)) {
            m_ready.notify_one();
        }
        return true;
    }
    // An empty queue is waited on until several blocks (or the last) are in: each wake-up
    // may move the waiting thread onto the stepping thread's core for a while.
    std::unique_ptr<RawBlock> pop() {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_blocks.empty()) {
            m_popWaiting = true;
            m_ready.wait(lock, [this] {
                return m_blocks.size() >= kWakeBlocks ||
                       (!m_blocks.empty() && m_blocks.back()->last);
            });
            m_popWaiting = false;
        }
        std::unique_ptr<RawBlock> block = std::move(m_blocks.front());
        m_blocks.pop_front();
        if (m_pushWaiting) {
            m_notFull.notify_one();
        }
        return block;
    }
    // A block read on the other side comes back for the next rows: its buffers keep their
    // room, so a load allocates (and maps) no new ones after the first few.
    void giveBack(std::unique_ptr<RawBlock> block) {
        block->ids.clear();
        block->flags.clear();
        block->cells.clear();
        block->bytes.clear();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_spare.push_back(std::move(block));
    }
    std::unique_ptr<RawBlock> spare() {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_spare.empty()) {
            return nullptr;
        }
        std::unique_ptr<RawBlock> block = std::move(m_spare.back());
        m_spare.pop_back();
        return block;
    }
    void stop() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopped = true;
        m_stoppedFlag.store(true, std::memory_order_relaxed);
        m_notFull.notify_all();
    }
    // Asked at every hold of the connection lock: without taking the queue's lock.
    bool stopped() const { return m_stoppedFlag.load(std::memory_order_relaxed); }

private:
    static constexpr size_t kMaxBlocks = 4;
    static constexpr size_t kWakeBlocks = 2;
    std::mutex m_mutex;
    std::condition_variable m_notFull;
    std::condition_variable m_ready;
    bool m_pushWaiting = false;
    bool m_popWaiting = false;
    std::deque<std::unique_ptr<RawBlock>> m_blocks;
    std::vector<std::unique_ptr<RawBlock>> m_spare;
    bool m_stopped = false;
    std::atomic<bool> m_stoppedFlag{false};
};

// Steps the statement (and the statements of long runs) into raw blocks, at one hold of the
// connection lock for a run of rows. When the query orders by the time alone, a run of equal
// times longer than kLongRun rows is read again on its own, in id order from SQL (the time
// index finds it at once), and the main statement then passes over it: held whole, it would
// keep its rows from the list until it ended and cost its memory twice. Real ledgers repeat a
// time a few times at most. Only NULL and texts that are UTF-8 are bound back this way (a
// number or other bytes might not bind to the very same value); longer runs of other times
// are held whole. Always ends with a last block (unless the queue has stopped).
void stepRows(Database& db, Statement& st, const BuiltQuery& query, RawBlockQueue& queue,
              const std::function<bool()>& cancelled) {
    using namespace RecordQuery;
    constexpr size_t kLongRun = 1024;
    const bool holdRuns = query.equalTimesByIdInMemory;
    TimeValue runTime;
    size_t runLength = 0;
    Statement runStatement;
    size_t heldOfLongRun = 0;
    size_t readOfLongRun = 0;
    bool passingLongRun = false;
    bool failed = false;
    const auto startLongRun = [&] {
        QVariant time;
        if (runTime.valueClass == ValueClass::Text) {
            const QString text = QString::fromUtf8(runTime.bytes.data(),
                                                   static_cast<qsizetype>(runTime.bytes.size()));
            if (text.toUtf8() !=
                QByteArray::fromRawData(runTime.bytes.data(),
                                        static_cast<qsizetype>(runTime.bytes.size()))) {
                return false;
            }
            time = text;
        } else if (runTime.valueClass != ValueClass::Null) {
            return false;
        }
        Statement longRun(db, query.equalTimeSql, QVariantList(query.params) << time);
        if (!longRun.isValid()) {
            return false;
        }
        runStatement = std::move(longRun);
        heldOfLongRun = runLength;
        readOfLongRun = 0;
        return true;
    };
    const auto newBlock = [&queue] {
        if (std::unique_ptr<RawBlock> block = queue.spare()) {
            return block;
        }
        auto block = std::make_unique<RawBlock>();
        block->ids.reserve(RawBlock::kRows);
        block->flags.reserve(RawBlock::kRows);
        block->cells.reserve(RawBlock::kRows * SelectedFieldCount);
        block->bytes.reserve(RawBlock::kRows * 96);
        return block;
    };

    auto block = newBlock();
    bool done = false;
    while (!done) {
        if (cancelled() || queue.stopped()) {
            break;
        }
        {
            const bool fromLongRun = runStatement.isValid();
            Statement::RowReader reader(fromLongRun ? runStatement : st);
            for (int i = 0; i < kRowsPerLock && block->rows() < RawBlock::kRows; ++i) {
                if (!reader.step()) {
                    if (!fromLongRun) {
                        done = true;
                        break;
                    }
                    // The long run is read: back to the main statement, past the run. A run
                    // statement that read fewer rows than were held stopped short.
                    failed = failed || runStatement.failed() || readOfLongRun < heldOfLongRun;
                    runStatement.finalize();
                    passingLongRun = true;
                    break;
                }
                const Statement::Cell time = reader.cell(TimeField);
                if (passingLongRun) {
                    if (runTime.equals(time)) {
                        continue;
                    }
                    passingLongRun = false;
                }
                quint8 flag = kPlainRow;
                if (fromLongRun) {
                    flag = readOfLongRun++ == 0 ? (kInIdOrder | kDropHeldRun) : kInIdOrder;
                } else if (holdRuns) {
                    if (runLength > 0 && runTime.equals(time)) {
                        ++runLength;
                    } else {
                        runTime.assign(time);
                        runLength = 1;
                    }
                }
                block->ids.push_back(reader.integer(IdField));
                block->flags.push_back(flag);
                const size_t base = block->cells.size();
                block->cells.resize(base + SelectedFieldCount);
                for (int c = TimeField; c < SelectedFieldCount; ++c) {
                    RawCell& raw = block->cells[base + static_cast<size_t>(c)];
                    const Statement::Cell cell = c == TimeField ? time : reader.cell(c);
                    raw.valueClass = cell.valueClass;
                    if (cell.valueClass == ValueClass::Null) {
                        continue;
                    }
                    const bool amount = RawRow::isAmount(c);
                    if (cell.valueClass == ValueClass::Number && amount) {
                        raw.setNumber(cell.number);
                        continue;
                    }
                    const std::string_view bytes =
                        cell.valueClass == ValueClass::Number ? reader.utf8(c) : cell.bytes;
                    raw.first = static_cast<quint32>(block->bytes.size());
                    raw.second = static_cast<quint32>(bytes.size());
                    block->bytes.append(bytes);
                }
                if (!fromLongRun && holdRuns && runLength > kLongRun &&
                    !query.equalTimeSql.isEmpty() && startLongRun()) {
                    // The next hold reads the run's statement.
                    break;
                }
            }
        }
        if (done || block->rows() >= RawBlock::kRows) {
            if (done) {
                block->last = true;
                block->failed = st.failed() || failed;
            }
            if (!queue.push(std::move(block))) {
                return;
            }
            block = newBlock();
        }
    }
    if (!done) {
        // Cancelled: the reading side stops at this block.
        block->last = true;
        queue.push(std::move(block));
    }
}

// Reads the rows of the query into whole chunks of chunkRows rows, handed over in batches of at
// least batchRows rows (the first batch is one chunk, so the list fills at once). Stops early
// (without a result) when cancelled. A thread of its own steps the statement under the
// connection lock (stepRows) while this one makes the list rows, so the load takes little
// longer than SQLite's reading alone. When the query orders by the time alone
// (query.equalTimesByIdInMemory), each run of equal times reaches the chunks in id-descending
// order: the rows of a time are held until a row of another time comes.
LoadResult readRecords(Database& db, const BuiltQuery& query, size_t chunkRows, size_t batchRows,
                       const std::function<bool()>& cancelled, const Deliver& deliver) {
    using namespace RecordQuery;
    LoadResult result;
    // The statement is stepped on the other thread: it gets a cache line of its own, apart from
    // this thread's busy locals (sharing one made every row wait for the line to move).
    struct alignas(64) OwnLine {
        Statement statement;
    };
    const auto own = std::make_unique<OwnLine>(OwnLine{Statement(db, query.sql, query.params)});
    Statement& st = own->statement;
    if (!st.isValid()) {
        return result;
    }

    // Strings are numbered as the model numbers them: '' and NULL have fixed numbers, the
    // rest count on in the order first met. A BLOB is told apart from a text of equal bytes.
    StringNumbers numbers;
    std::string blobKey;
    const auto numberOf = [&](const RawRow& raw, int column, LoadedRowBatch& batch) -> quint32 {
        const Statement::Cell cell = raw.cell(column);
        if (cell.valueClass == ValueClass::Null) {
            return RecordListModel::kNullString;
        }
        // Text affinity keeps numbers out of these columns; one written as a number anyway is
        // shown as its text.
        std::string_view key =
            cell.valueClass == ValueClass::Number ? raw.utf8(column) : cell.bytes;
        const bool blob = cell.valueClass == ValueClass::Blob;
        if (key.empty() && !blob) {
            return RecordListModel::kEmptyString;
        }
        if (blob) {
            blobKey.assign(1, '\0');
            blobKey.append(key);
            key = blobKey;
        }
        const auto number =
            static_cast<quint32>(numbers.size() + RecordListModel::kFirstLoadString);
        const quint32 found = numbers.findOrAdd(key, number);
        if (found != 0) {
            return found;
        }
        const std::string_view text = blob ? key.substr(1) : key;
        batch.newStrings.append(
            QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        batch.newStringBlobs.push_back(blob);
        return number;
    };
    // An amount column: numbers as they are; NULL and texts (files written by other programs)
    // count as 0 in the list and in the totals, their kind kept for the sort.
    const auto amountAt = [](const RawRow& raw, int column, qint64 id, LoadedRowBatch& batch,
                             AmountKind& kind) {
        const Statement::Cell cell = raw.cell(column);
        switch (cell.valueClass) {
            case ValueClass::Number:
                kind = AmountKind::Number;
                return cell.number;
            case ValueClass::Null:
                kind = AmountKind::Null;
                return 0.0;
            default:
                break;
        }
        kind = cell.bytes.empty() && cell.valueClass == ValueClass::Text ? AmountKind::EmptyText
                                                                         : AmountKind::Other;
        if (kind == AmountKind::Other) {
            batch.oddAmounts.push_back(OddAmount{
                id, column == IncomeField, cell.valueClass,
                QString::fromUtf8(cell.bytes.data(), static_cast<qsizetype>(cell.bytes.size()))});
        }
        return 0.0;
    };
    // Converts into the run's text buffer; returns where the text starts.
    std::vector<char16_t> runText;
    const auto toUtf16 = [&runText](std::string_view bytes) {
        const size_t start = runText.size();
        appendUtf8(runText, reinterpret_cast<const unsigned char*>(bytes.data()),
                   static_cast<int>(bytes.size()));
        return start;
    };

    auto batch = std::make_shared<LoadedRowBatch>();
    auto chunk = std::make_unique<PackedRecordChunk>(chunkRows);
    size_t batchWanted = chunkRows;
    size_t inBatch = 0;
    const auto finishChunk = [&] {
        chunk->shrink();
        inBatch += chunk->size();
        batch->chunks.push_back(std::move(chunk));
        chunk = std::make_unique<PackedRecordChunk>(chunkRows);
    };

    // The rows of the time being read, in the order they came.
    std::vector<PendingRow> run;
    TimeValue runTime;
    quint32 n = 0;
    const auto flushRun = [&] {
        if (run.size() > 1) {
            std::sort(run.begin(), run.end(),
                      [](const PendingRow& a, const PendingRow& b) { return a.row.id > b.row.id; });
        }
        for (const PendingRow& p : run) {
            if (chunk->full()) {
                finishChunk();
            }
            chunk->append(p.row, {runText.data() + p.oddTimeStart, p.oddTimeLength},
                          {runText.data() + p.remarkStart, p.remarkLength});
            result.income += p.row.income;
            result.expense += p.row.expense;
            ++n;
        }
        run.clear();
        runText.clear();
    };
    const auto deliverIfDue = [&](bool done) {
        if (chunk->full() || (done && chunk->size() > 0)) {
            finishChunk();
        }
        if (inBatch >= batchWanted || (done && (inBatch > 0 || !batch->newStrings.isEmpty()))) {
            deliver(std::move(batch));
            batch = std::make_shared<LoadedRowBatch>();
            inBatch = 0;
            // Later batches grow with the list: every insertion costs a view time in
            // proportion to the rows it holds, so a long list arrives in few insertions while
            // a short one still fills visibly.
            batchWanted = std::max(batchRows, static_cast<size_t>(n / 4));
        }
    };
    const bool holdRuns = query.equalTimesByIdInMemory;

    RawBlockQueue queue;
    std::thread stepper(
        [&db, &st, &query, &queue, &cancelled] { stepRows(db, st, query, queue, cancelled); });
    bool failed = false;
    for (;;) {
        if (cancelled()) {
            break;
        }
        std::unique_ptr<RawBlock> block = queue.pop();
        for (size_t r = 0; r < block->rows(); ++r) {
            const RawRow raw{*block, r};
            const quint8 flag = block->flags[r];
            const Statement::Cell time = raw.cell(TimeField);
            if (flag & kDropHeldRun) {
                run.clear();
                runText.clear();
            }
            if (!(flag & kInIdOrder) && (!holdRuns || !runTime.equals(time))) {
                flushRun();
                if (holdRuns) {
                    runTime.assign(time);
                }
            }
            PendingRow& pending = run.emplace_back();
            PackedRecord& row = pending.row;
            row.id = block->ids[r];
            row.setTimeClass(time.valueClass);
            if (time.valueClass != ValueClass::Null) {
                const qint64 packed =
                    time.valueClass == ValueClass::Text
                        ? packTimeText(time.bytes.data(), static_cast<int>(time.bytes.size()))
                        : -1;
                if (packed >= 0) {
                    row.setPackedTime(packed);
                } else {
                    // A number is shown as SQLite writes it as text.
                    row.setOddTimeLength(0);
                    pending.oddTimeStart = toUtf16(
                        time.valueClass == ValueClass::Number ? raw.utf8(TimeField) : time.bytes);
                    pending.oddTimeLength = runText.size() - pending.oddTimeStart;
                }
            }
            row.category = numberOf(raw, CategoryField, *batch);
            AmountKind kind = AmountKind::Null;
            row.income = amountAt(raw, IncomeField, row.id, *batch, kind);
            row.setIncomeKind(kind);
            row.expense = amountAt(raw, ExpenseField, row.id, *batch, kind);
            row.setExpenseKind(kind);
            row.account = numberOf(raw, AccountField, *batch);
            row.handler = numberOf(raw, HandlerField, *batch);
            const Statement::Cell remarkCell = raw.cell(RemarkField);
            row.setRemarkClass(remarkCell.valueClass);
            pending.remarkStart = runText.size();
            if (remarkCell.valueClass != ValueClass::Null) {
                toUtf16(remarkCell.valueClass == ValueClass::Number ? raw.utf8(RemarkField)
                                                                    : remarkCell.bytes);
            }
            pending.remarkLength = runText.size() - pending.remarkStart;
            if (flag & kInIdOrder) {
                flushRun();
            }
            deliverIfDue(false);
        }
        if (block->last) {
            failed = block->failed;
            flushRun();
            deliverIfDue(true);
            break;
        }
        queue.giveBack(std::move(block));
    }
    queue.stop();
    stepper.join();
    if (cancelled()) {
        return result;
    }
    st.finalize();
    result.rows = static_cast<int>(n);
    // A query that stops with an error keeps the rows read so far; it reports not ok.
    result.ok = !failed;
    return result;
}

}  // namespace

RecordLoader::RecordLoader(Database& db, RecordListModel& model, QThreadPool* pool, QObject* parent)
    : QObject(parent),
      m_db(db),
      m_pool(pool != nullptr ? pool : QThreadPool::globalInstance()),
      m_model(&model),
      m_shared(std::make_shared<Shared>()) {}

RecordLoader::~RecordLoader() {
    cancel();
    waitForWorker();
}

size_t RecordLoader::chunkRows() const {
    return std::bit_ceil(
        std::min(static_cast<size_t>(m_batchSize), PackedRecordStore::kDefaultChunkRows));
}

quint64 RecordLoader::currentRequest() const {
    return m_shared->current.load();
}

void RecordLoader::cancel() {
    m_shared->current.fetch_add(1);
    m_loading = false;
}

void RecordLoader::waitForWorker() {
    for (QFuture<void>& worker : m_workers) {
        worker.waitForFinished();
    }
    m_workers.clear();
}

quint64 RecordLoader::start(const BuiltQuery& query) {
    const quint64 request = m_shared->current.fetch_add(1) + 1;
    // Workers that were superseded stop at their next batch; forget the ones that ended.
    m_workers.erase(std::remove_if(m_workers.begin(), m_workers.end(),
                                   [](const QFuture<void>& f) { return f.isFinished(); }),
                    m_workers.end());
    if (m_model) {
        m_model->beginLoad(query.defaultOrder);
        m_model->setChunkRows(chunkRows());
        m_model->setColumnTitles(query.titles);
    }
    m_loading = true;

    std::shared_ptr<Shared> shared = m_shared;
    Database* db = &m_db;
    const size_t chunk = chunkRows();
    const auto batchRows = static_cast<size_t>(m_batchSize);
    m_workers.append(
        QtConcurrent::run(m_pool, [this, shared, db, query, chunk, batchRows, request] {
            const auto cancelled = [&shared, request] { return shared->current.load() != request; };
            const LoadResult read =
                readRecords(*db, query, chunk, batchRows, cancelled,
                            [this, shared, request](std::shared_ptr<LoadedRowBatch> b) {
                                QMetaObject::invokeMethod(
                                    this,
                                    [this, shared, request, b] {
                                        if (shared->current.load() != request) {
                                            return;
                                        }
                                        if (m_model) {
                                            m_model->appendBatch(std::move(*b));
                                            emit rowsLoaded(request, m_model->rowCount());
                                        }
                                    },
                                    Qt::QueuedConnection);
                            });
            if (cancelled()) {
                return;
            }
            LoadResult result = read;
            result.request = request;
            QMetaObject::invokeMethod(
                this,
                [this, shared, result] {
                    if (shared->current.load() != result.request) {
                        return;
                    }
                    if (m_model) {
                        m_model->endLoad();
                    }
                    m_loading = false;
                    emit finished(result);
                },
                Qt::QueuedConnection);
        }));
    return request;
}

LoadResult RecordLoader::loadNow(const BuiltQuery& query) {
    const quint64 request = m_shared->current.fetch_add(1) + 1;
    if (m_model) {
        m_model->beginLoad(query.defaultOrder);
        m_model->setChunkRows(chunkRows());
        m_model->setColumnTitles(query.titles);
    }
    m_loading = true;
    LoadResult result = readRecords(
        m_db, query, chunkRows(), static_cast<size_t>(m_batchSize), [] { return false; },
        [this, request](std::shared_ptr<LoadedRowBatch> b) {
            if (m_model) {
                m_model->appendBatch(std::move(*b));
                emit rowsLoaded(request, m_model->rowCount());
            }
        });
    result.request = request;
    if (m_model) {
        m_model->endLoad();
    }
    m_loading = false;
    emit finished(result);
    return result;
}
