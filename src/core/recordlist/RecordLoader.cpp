#include "core/recordlist/RecordLoader.h"
#include "core/text/Utf8Decoder.h"

#include <QMutexLocker>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "core/recordlist/LoadedRowBatch.h"
#include "core/recordlist/PackedRecord.h"
#include "core/recordlist/RecordListModel.h"
#include "core/store/Database.h"

// Holds the number of the newest request. Workers and their posted calls keep it through a shared
// pointer; it is atomic because the worker reads it while the loader's thread raises it.
struct RecordLoader::Shared {
    std::atomic<quint64> current{0};
};

namespace {

// Rows stepped per hold of the connection lock: short enough that another thread's transaction
// waits little, long enough that the lock costs nothing per row.
constexpr int kRowsPerLock = 128;

// The strings of one load and their numbers: an open-addressing table over the strings' bytes,
// kept in one buffer. Three columns of every row are looked up here, so the common case is
// made cheap: a key of at most 16 bytes (a name of up to five Chinese characters) is read as
// two zero-padded words with a few whole-word loads, hashed from them and compared by them,
// without a byte loop or a call to memcmp. A node-based map spent about a tenth of a load
// hashing and following pointers, and reading short keys byte by byte half as much again.
class StringNumbers {
public:
    // The number of key, or 0 when it is new; then it is kept with the number given.
    quint32 findOrAdd(std::string_view key, quint32 numberIfNew) {
        if ((m_count + 1) * 2 > m_slots.size()) {
            grow();
        }
        const Words words = wordsOf(key);
        const quint64 hash = hashOf(key, words);
        const auto length = static_cast<quint32>(key.size());
        for (size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
            Slot& slot = m_slots[i];
            if (slot.number == 0) {
                slot = Slot{hash,   words.first, words.second, static_cast<quint32>(m_bytes.size()),
                            length, numberIfNew};
                if (key.size() > kWordBytes) {
                    m_bytes.append(key);
                }
                ++m_count;
                return 0;
            }
            if (slot.hash == hash && slot.length == length && slot.first == words.first &&
                slot.second == words.second &&
                (key.size() <= kWordBytes ||
                 std::string_view(m_bytes).substr(slot.offset, slot.length) == key)) {
                return slot.number;
            }
        }
    }
    size_t size() const { return m_count; }

private:
    // Keys of at most this many bytes are held in the slot's two words alone.
    static constexpr size_t kWordBytes = 16;

    struct Words {
        quint64 first = 0;
        quint64 second = 0;
    };
    struct Slot {
        quint64 hash = 0;
        quint64 first = 0;   // bytes 0..7 of the key, zero-padded
        quint64 second = 0;  // bytes 8..15 of the key, zero-padded
        quint32 offset = 0;  // where a longer key lies in m_bytes
        quint32 length = 0;
        quint32 number = 0;  // 0: free
    };

    static quint64 load64(const char* p) {
        quint64 word = 0;
        std::memcpy(&word, p, sizeof word);
        return word;
    }
    static quint64 load32(const char* p) {
        quint32 word = 0;
        std::memcpy(&word, p, sizeof word);
        return word;
    }
    // The first n bytes (n at most 8) as a zero-padded little-endian word, read with two
    // overlapping loads that stay inside the key.
    static quint64 shortWord(const char* p, size_t n) {
        if (n >= 4) {
            return load32(p) | (load32(p + n - 4) << (8 * (n - 4)));
        }
        if (n == 0) {
            return 0;
        }
        const auto byte = [p](size_t i) { return static_cast<quint64>(static_cast<uchar>(p[i])); };
        return byte(0) | (byte(n / 2) << (8 * (n / 2))) | (byte(n - 1) << (8 * (n - 1)));
    }
    // Bytes 0..15 of the key as two zero-padded words (the first 16 of a longer key).
    static Words wordsOf(std::string_view key) {
        const char* p = key.data();
        const size_t n = key.size();
        if (n <= 8) {
            return {shortWord(p, n), 0};
        }
        if (n <= kWordBytes) {
            // The last eight bytes, shifted down past the ones the first word holds.
            return {load64(p), load64(p + n - 8) >> (8 * (kWordBytes - n))};
        }
        return {load64(p), load64(p + 8)};
    }
    static quint64 mix(quint64 h, quint64 word) {
        h = (h ^ word) * 0xBF58476D1CE4E5B9ULL;
        return h ^ (h >> 31);
    }
    static quint64 hashOf(std::string_view key, const Words& words) {
        // The two words are multiplied side by side, so that a short key's hash waits for one
        // multiplication, not a chain of them.
        quint64 h = (words.first * 0xBF58476D1CE4E5B9ULL) ^
                    ((words.second ^ key.size()) * 0x9E3779B97F4A7C15ULL);
        h ^= h >> 32;
        if (key.size() > kWordBytes) {
            // The rest in whole words, the last one overlapping the one before.
            const char* p = key.data();
            size_t at = kWordBytes;
            for (; at + 8 <= key.size(); at += 8) {
                h = mix(h, load64(p + at));
            }
            if (at < key.size()) {
                h = mix(h, load64(p + key.size() - 8));
            }
        }
        return h;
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
// sorts them as equal (numbers by value, texts and BLOBs by their bytes). A text of the stored
// pattern is kept as its packed number (packing gives each such text a number of its own), so
// the common time is compared and kept without its bytes.
struct TimeValue {
    ValueClass valueClass = ValueClass::Null;
    double number = 0;
    qint64 packed = -1;  // the packed text, or -1 for a text kept in bytes
    std::string bytes;

    // cellPacked: the cell's packed text (packTimeText), or -1.
    bool equals(const Statement::Cell& cell, qint64 cellPacked) const {
        if (cell.valueClass != valueClass) {
            return false;
        }
        switch (valueClass) {
            case ValueClass::Null:
                return true;
            case ValueClass::Number:
                return cell.number == number;
            case ValueClass::Text:
                if (packed >= 0 || cellPacked >= 0) {
                    return packed == cellPacked;
                }
                return cell.bytes == bytes;
            default:
                return cell.bytes == bytes;
        }
    }
    void assign(const Statement::Cell& cell, qint64 cellPacked) {
        valueClass = cell.valueClass;
        number = cell.number;
        packed = cell.valueClass == ValueClass::Text ? cellPacked : -1;
        if (packed >= 0) {
            bytes.clear();
        } else {
            bytes.assign(cell.bytes);
        }
    }
    // The bytes of a text or BLOB.
    std::string text() const {
        if (packed >= 0) {
            return unpackTime(packed).toStdString();
        }
        return bytes;
    }
};

// Reads the rows of the query into whole chunks of chunkRows rows, handed over in batches of at
// least batchRows rows (the first batch is one chunk, so the list fills at once). Stops early
// (without a result) when cancelled. When the query orders by the time alone
// (query.equalTimesByIdInMemory), each run of equal times reaches the chunks in id-descending
// order: the rows of a time are held until a row of another time comes.
LoadResult readRecords(Database& db, const BuiltQuery& query, size_t chunkRows, size_t batchRows,
                       const std::function<bool()>& cancelled, const Deliver& deliver) {
    using namespace RecordQuery;
    using Reader = Statement::RowReader;
    LoadResult result;
    Statement st(db, query.sql, query.params);
    if (!st.isValid()) {
        return result;
    }

    // Strings are numbered as the model numbers them: '' and NULL have fixed numbers, the
    // rest count on in the order first met. A BLOB is told apart from a text of equal bytes.
    StringNumbers numbers;
    std::string blobKey;
    const auto numberOf = [&](const Reader& reader, int column, LoadedRowBatch& batch) -> quint32 {
        const Statement::Cell cell = reader.cell(column);
        if (cell.valueClass == ValueClass::Null) {
            return RecordListModel::kNullString;
        }
        // Text affinity keeps numbers out of these columns; one written as a number anyway is
        // shown as its text.
        std::string_view key =
            cell.valueClass == ValueClass::Number ? reader.utf8(column) : cell.bytes;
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
    const auto amountAt = [](const Reader& reader, int column, qint64 id, LoadedRowBatch& batch,
                             AmountKind& kind) {
        const Statement::Cell cell = reader.cell(column);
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
        Utf8Decoder::appendUtf16(runText, bytes);
        return start;
    };

    auto batch = std::make_shared<LoadedRowBatch>();
    // The chunk being filled; made when a row needs it, so that none is made (and its pages
    // populated) after the last row.
    std::unique_ptr<PackedRecordChunk> chunk;
    size_t batchWanted = chunkRows;
    size_t inBatch = 0;
    size_t nextTextRoom = 0;
    const auto finishChunk = [&] {
        // The next chunk's texts take about as much room: made at once, they are not copied
        // again and again as the buffer grows.
        const size_t textSize = chunk->text().size();
        nextTextRoom = textSize + textSize / 16;
        chunk->shrink();
        inBatch += chunk->size();
        batch->chunks.push_back(std::move(chunk));
    };
    const auto chunkWithRoom = [&]() -> PackedRecordChunk& {
        if (chunk && chunk->full()) {
            finishChunk();
        }
        if (!chunk) {
            chunk = std::make_unique<PackedRecordChunk>(chunkRows, true);
            chunk->text().reserve(nextTextRoom);
        }
        return *chunk;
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
            chunkWithRoom().append(p.row, {runText.data() + p.oddTimeStart, p.oddTimeLength},
                                   {runText.data() + p.remarkStart, p.remarkLength});
            result.income += p.row.income;
            result.expense += p.row.expense;
            ++n;
        }
        run.clear();
        runText.clear();
    };
    const bool holdRuns = query.equalTimesByIdInMemory;

    // A run of equal times longer than kLongRun rows is read again on its own, in id order from
    // SQL (the time index finds it at once), and the main statement then passes over it: held,
    // it would keep its rows from the list until it ended and cost its memory twice. Real
    // ledgers repeat a time a few times at most. Only NULL and texts that are UTF-8 are bound
    // back this way (a number or other bytes might not bind to the very same value); longer
    // runs of other times are held whole.
    constexpr size_t kLongRun = 1024;
    Statement runStatement;
    size_t heldOfLongRun = 0;
    size_t readOfLongRun = 0;
    bool passingLongRun = false;
    bool failed = false;
    const auto startLongRun = [&] {
        QVariant time;
        if (runTime.valueClass == ValueClass::Text) {
            const std::string bytes = runTime.text();
            const QString text =
                QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
            if (text.toUtf8() !=
                QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()))) {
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
        heldOfLongRun = run.size();
        readOfLongRun = 0;
        run.clear();
        runText.clear();
        return true;
    };

    bool done = false;
    while (!done) {
        if (cancelled()) {
            return result;
        }
        {
            // One hold of the connection lock for a run of rows.
            const bool fromLongRun = runStatement.isValid();
            Reader reader(fromLongRun ? runStatement : st);
            for (int i = 0; i < kRowsPerLock && (!chunk || !chunk->full()) && inBatch < batchWanted;
                 ++i) {
                if (!reader.step()) {
                    if (!fromLongRun) {
                        done = true;
                        break;
                    }
                    // The long run is in the list: back to the main statement, past the run.
                    // A run statement that read fewer rows than were held stopped short.
                    failed = failed || runStatement.failed() || readOfLongRun < heldOfLongRun;
                    runStatement.finalize();
                    passingLongRun = true;
                    break;
                }
                const Statement::Cell time = reader.cell(TimeField);
                const qint64 packed =
                    time.valueClass == ValueClass::Text
                        ? packTimeText(time.bytes.data(), static_cast<int>(time.bytes.size()))
                        : -1;
                if (passingLongRun) {
                    if (runTime.equals(time, packed)) {
                        continue;
                    }
                    passingLongRun = false;
                }
                if (fromLongRun) {
                    ++readOfLongRun;
                } else if (!holdRuns || !runTime.equals(time, packed)) {
                    flushRun();
                    if (holdRuns) {
                        runTime.assign(time, packed);
                    }
                }
                PendingRow& pending = run.emplace_back();
                PackedRecord& row = pending.row;
                row.id = reader.integer(IdField);
                row.setTimeClass(time.valueClass);
                if (time.valueClass != ValueClass::Null) {
                    if (packed >= 0) {
                        row.setPackedTime(packed);
                    } else {
                        // A number is shown as SQLite writes it as text.
                        row.setOddTimeLength(0);
                        pending.oddTimeStart =
                            toUtf16(time.valueClass == ValueClass::Number ? reader.utf8(TimeField)
                                                                          : time.bytes);
                        pending.oddTimeLength = runText.size() - pending.oddTimeStart;
                    }
                }
                row.category = numberOf(reader, CategoryField, *batch);
                AmountKind kind = AmountKind::Null;
                row.income = amountAt(reader, IncomeField, row.id, *batch, kind);
                row.setIncomeKind(kind);
                row.expense = amountAt(reader, ExpenseField, row.id, *batch, kind);
                row.setExpenseKind(kind);
                row.account = numberOf(reader, AccountField, *batch);
                row.handler = numberOf(reader, HandlerField, *batch);
                const Statement::Cell remarkCell = reader.cell(RemarkField);
                row.setRemarkClass(remarkCell.valueClass);
                pending.remarkStart = runText.size();
                if (remarkCell.valueClass != ValueClass::Null) {
                    toUtf16(remarkCell.valueClass == ValueClass::Number ? reader.utf8(RemarkField)
                                                                        : remarkCell.bytes);
                }
                pending.remarkLength = runText.size() - pending.remarkStart;
                if (fromLongRun) {
                    // In id order already.
                    flushRun();
                } else if (holdRuns && run.size() > kLongRun && !query.equalTimeSql.isEmpty() &&
                           startLongRun()) {
                    // The next hold reads the run's statement.
                    break;
                }
            }
        }
        if (done) {
            flushRun();
        }
        if (chunk && (chunk->full() || (done && chunk->size() > 0))) {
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
    }
    st.finalize();
    result.rows = static_cast<int>(n);
    // A query that stops with an error keeps the rows read so far; it reports not ok.
    result.ok = !st.failed() && !failed;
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
    // Cancelling first lets the workers leave early. The wait is required because they use this
    // object and the database reference.
    cancel();
    waitForWorker();
}

size_t RecordLoader::chunkRows() const {
    // The limit is applied before rounding up: a batch size of 1,000 gives chunks of 1,024, and
    // 10,000 gives 4,096. The setter keeps the size at 1 or more, so the result is never 0.
    return std::bit_ceil(
        std::min(static_cast<size_t>(m_batchSize), PackedRecordStore::kDefaultChunkRows));
}

quint64 RecordLoader::currentRequest() const {
    return m_shared->current.load();
}

void RecordLoader::cancel() {
    // No request has the new number, so running workers and calls already posted are all stale.
    // This does not wait for the workers.
    m_shared->current.fetch_add(1);
    // Reset here because the posted end of the load, which would otherwise do it, is now ignored.
    m_loading = false;
}

void RecordLoader::waitForWorker() {
    // Blocks until superseded workers have ended as well, since start() keeps them in the list
    // while they run.
    for (QFuture<void>& worker : m_workers) {
        worker.waitForFinished();
    }
    m_workers.clear();
}

quint64 RecordLoader::start(const BuiltQuery& query) {
    // fetch_add returns the old value, hence the + 1. Raising the number before the model is reset
    // makes batches of the previous load stale before the new one begins.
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

    // The worker gets copies of the query and the sizes, so a later setBatchSize() affects the
    // next load and not this one.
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
                                // The model is changed on the loader's thread, never on the
                                // worker. The posted call shares ownership of the batch, which
                                // keeps it alive until the call has run.
                                QMetaObject::invokeMethod(
                                    this,
                                    [this, shared, request, b] {
                                        // The worker's own check is not enough: a batch may
                                        // already be waiting in the event queue when a newer load
                                        // or a cancel raises the number.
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
            // Posted to the same object after all batches, and Qt delivers such events in order,
            // so this runs once they have been handled. A query that failed ends here too, with ok
            // false.
            QMetaObject::invokeMethod(
                this,
                [this, shared, result] {
                    if (shared->current.load() != result.request) {
                        return;
                    }
                    if (m_model) {
                        m_model->endLoad();
                    }
                    // Cleared before the signal, so a slot sees isLoading() as false and may start
                    // another load without its flag being reset afterwards.
                    m_loading = false;
                    emit finished(result);
                },
                Qt::QueuedConnection);
        }));
    return request;
}

LoadResult RecordLoader::loadNow(const BuiltQuery& query) {
    // Raising the number makes a worker still running from start() stale, so its rows cannot mix
    // with those loaded here.
    const quint64 request = m_shared->current.fetch_add(1) + 1;
    if (m_model) {
        m_model->beginLoad(query.defaultOrder);
        m_model->setChunkRows(chunkRows());
        m_model->setColumnTitles(query.titles);
    }
    m_loading = true;
    // The callback changes the model directly, without the event queue, so this must be called on
    // the model's thread. The load cannot be cancelled and blocks until the query ends.
    LoadResult result = readRecords(
        m_db, query, chunkRows(), static_cast<size_t>(m_batchSize), [] { return false; },
        [this, request](std::shared_ptr<LoadedRowBatch> b) {
            if (m_model) {
                m_model->appendBatch(std::move(*b));
                emit rowsLoaded(request, m_model->rowCount());
            }
        });
    result.request = request;
    // Reached after a failed query as well, so beginLoad() is matched by endLoad() for as long as
    // the model exists.
    if (m_model) {
        m_model->endLoad();
    }
    m_loading = false;
    emit finished(result);
    return result;
}
