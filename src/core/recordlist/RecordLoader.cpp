/*
 * Runs a record query, packs its rows into chunks and hands them to the list model in batches,
 * either from a pool thread or on the calling thread. Both ways go through readRecords, which
 * knows nothing of the model and passes its batches to a callback. In the threaded case the
 * callback posts each batch to the loader's own thread, where the model is changed. A shared
 * request counter ties this together: a new load or a cancel raises it, which stops older workers
 * and makes their posted calls do nothing. Batches must be applied in the order sent, because rows
 * refer by number to strings that an earlier batch may have brought.
 */
#include "core/recordlist/RecordLoader.h"

#include <QMutexLocker>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <bit>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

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

// The transparent hash, together with std::equal_to<>, lets the map be searched with a
// string_view, so a std::string is built only for a string not met before.
struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Appends UTF-8 text as UTF-16; a malformed sequence becomes U+FFFD.
void appendUtf8(std::vector<char16_t>& out, const unsigned char* p, int n) {
    const unsigned char* end = p + n;
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            out.push_back(c);
            ++p;
            continue;
        }
        int extra = 0;
        char32_t code = 0;
        char32_t minimum = 0;
        // The lead byte tells how many continuation bytes follow. minimum is the smallest code
        // that needs this length, used below to reject overlong forms.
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
            // A stray continuation byte or an impossible lead byte: replace this one byte and try
            // again at the next.
            out.push_back(0xFFFD);
            ++p;
            continue;
        }
        // The sequence needs extra + 1 bytes. If fewer remain, one U+FFFD stands for the rest of
        // the input, and p[i] below never reads past the end.
        if (end - p <= extra) {
            out.push_back(0xFFFD);
            break;
        }
        bool good = true;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) {
                good = false;
                break;
            }
            code = (code << 6) | (p[i] & 0x3F);
        }
        // Overlong forms, codes above the Unicode range and encoded surrogates are refused too.
        // Only the lead byte is skipped, so decoding can pick up at the next character: C0 80
        // gives two U+FFFD, one per byte.
        if (!good || code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++p;
            continue;
        }
        p += extra + 1;
        // Codes beyond 16 bits become a surrogate pair: U+1F600 leaves 0xF600 after the
        // subtraction, which gives D83D and DE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
    }
}

using Deliver = std::function<void(std::shared_ptr<LoadedRowBatch>)>;
using ValueClass = Statement::ValueClass;
using AmountKind = PackedRecord::AmountKind;

// Reads the rows of the query into whole chunks of chunkRows rows, handed over in batches of at
// least batchRows rows (the first batch is one chunk, so the list fills at once). Stops early
// (without a result) when cancelled.
LoadResult readRecords(Database& db, const BuiltQuery& query, size_t chunkRows, size_t batchRows,
                       const std::function<bool()>& cancelled, const Deliver& deliver) {
    using namespace RecordQuery;
    LoadResult result;
    Statement st(db, query.sql, query.params);
    // A statement that could not be prepared returns the default result: not ok, no rows, zero
    // totals and no batch delivered.
    if (!st.isValid()) {
        return result;
    }

    // Strings are numbered as the model numbers them: '' and NULL have fixed numbers, the
    // rest count on in the order first met. A BLOB is told apart from a text of equal bytes.
    std::unordered_map<std::string, quint32, StringHash, std::equal_to<>> numbers;
    // Lives outside the lambda because key becomes a view into it and must stay valid through the
    // lookup and the insertion.
    std::string blobKey;
    // Returns the number of a cell's string. The map lasts for the whole query while batches come
    // and go, so a string's text is sent once, in the batch being filled when it is first met.
    const auto numberOf = [&](int column, LoadedRowBatch& batch) -> quint32 {
        const Statement::Cell cell = st.cellAt(column);
        if (cell.valueClass == ValueClass::Null) {
            return RecordListModel::kNullString;
        }
        // Text affinity keeps numbers out of these columns; one written as a number anyway is
        // shown as its text.
        std::string_view key =
            cell.valueClass == ValueClass::Number ? st.utf8At(column) : cell.bytes;
        const bool blob = cell.valueClass == ValueClass::Blob;
        if (key.empty() && !blob) {
            return RecordListModel::kEmptyString;
        }
        // The leading zero byte makes the key of a BLOB differ from the plain key of the same
        // text. It also gives an empty BLOB a non-empty key, so it gets a number of its own
        // instead of kEmptyString.
        if (blob) {
            blobKey.assign(1, '\0');
            blobKey.append(key);
            key = blobKey;
        }
        const auto found = numbers.find(key);
        if (found != numbers.end()) {
            return found->second;
        }
        // Taken before the insertion, so the first new string gets kFirstLoadString and the next
        // one more. newStrings must grow in the same order, and newStringBlobs in step with it.
        const auto number =
            static_cast<quint32>(numbers.size() + RecordListModel::kFirstLoadString);
        numbers.emplace(std::string(key), number);
        const std::string_view text = blob ? key.substr(1) : key;
        batch.newStrings.append(
            QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        batch.newStringBlobs.push_back(blob);
        return number;
    };
    // An amount column: numbers as they are; NULL and texts (files written by other programs)
    // count as 0 in the list and in the totals, their kind kept for the sort.
    const auto amountAt = [&](int column, qint64 id, LoadedRowBatch& batch, AmountKind& kind) {
        const Statement::Cell cell = st.cellAt(column);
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
        // An empty text is fully described by its kind. Other texts, and BLOBs even when empty,
        // would lose their content to the 0, so they are kept beside the rows with the record id
        // and a flag for the income column.
        kind = cell.bytes.empty() && cell.valueClass == ValueClass::Text ? AmountKind::EmptyText
                                                                         : AmountKind::Other;
        if (kind == AmountKind::Other) {
            batch.oddAmounts.push_back(OddAmount{
                id, column == IncomeField, cell.valueClass,
                QString::fromUtf8(cell.bytes.data(), static_cast<qsizetype>(cell.bytes.size()))});
        }
        return 0.0;
    };
    // Two buffers, because the views of the time and the remark are both in use when the row is
    // appended; a single one would be overwritten by the remark. They are reused from row to row
    // to save allocations.
    std::vector<char16_t> timeText;
    std::vector<char16_t> remark;
    // The returned view is valid only until the same buffer is filled again.
    const auto toUtf16 = [](std::vector<char16_t>& out, std::string_view bytes) {
        out.clear();
        appendUtf8(out, reinterpret_cast<const unsigned char*>(bytes.data()),
                   static_cast<int>(bytes.size()));
        return std::u16string_view(out.data(), out.size());
    };

    auto batch = std::make_shared<LoadedRowBatch>();
    auto chunk = std::make_unique<PackedRecordChunk>(chunkRows);
    // Starting at one chunk rather than batchRows is what makes the first delivery early.
    size_t batchWanted = chunkRows;
    size_t inBatch = 0;
    bool done = false;
    quint32 n = 0;
    while (!done) {
        // Checked before each hold of the lock, so at most kRowsPerLock further rows are read
        // after a cancel. Rows not yet delivered are dropped, and the result stays not ok with a
        // row count of 0.
        if (cancelled()) {
            return result;
        }
        {
            // One hold of the connection lock for a run of rows.
            QMutexLocker lock(st.lock());
            // Also ends at a full chunk, so a chunk never receives more than its capacity; it is
            // then handed on outside the lock.
            for (int i = 0; i < kRowsPerLock && !chunk->full(); ++i) {
                // False means either the end of the rows or an error; st.failed() tells them apart
                // after the loop.
                if (!st.step()) {
                    done = true;
                    break;
                }
                PackedRecord row;
                row.id = st.integerAt(IdField);
                const Statement::Cell time = st.cellAt(TimeField);
                row.setTimeClass(time.valueClass);
                std::u16string_view odd;
                if (time.valueClass != ValueClass::Null) {
                    // Only a text that packTimeText accepts is stored packed. Other texts, numbers
                    // and BLOBs give a negative value and travel as UTF-16 in odd; NULL leaves odd
                    // empty and is known by its class alone.
                    const qint64 packed =
                        time.valueClass == ValueClass::Text
                            ? packTimeText(time.bytes.data(), static_cast<int>(time.bytes.size()))
                            : -1;
                    if (packed >= 0) {
                        row.setPackedTime(packed);
                    } else {
                        // A number is shown as SQLite writes it as text.
                        row.setOddTimeLength(0);
                        odd = toUtf16(timeText, time.valueClass == ValueClass::Number
                                                    ? st.utf8At(TimeField)
                                                    : time.bytes);
                    }
                }
                row.category = numberOf(CategoryField, *batch);
                AmountKind kind = AmountKind::Null;
                row.income = amountAt(IncomeField, row.id, *batch, kind);
                row.setIncomeKind(kind);
                row.expense = amountAt(ExpenseField, row.id, *batch, kind);
                row.setExpenseKind(kind);
                row.account = numberOf(AccountField, *batch);
                row.handler = numberOf(HandlerField, *batch);
                const Statement::Cell remarkCell = st.cellAt(RemarkField);
                row.setRemarkClass(remarkCell.valueClass);
                const std::u16string_view text =
                    remarkCell.valueClass == ValueClass::Null
                        ? std::u16string_view()
                        : toUtf16(remark, remarkCell.valueClass == ValueClass::Number
                                              ? st.utf8At(RemarkField)
                                              : remarkCell.bytes);
                result.income += row.income;
                result.expense += row.expense;
                chunk->append(row, odd, text);
                ++n;
            }
        }
        // The last chunk may be partly filled. A new one is made straight away because the
        // moved-from pointer would be null at the next test of chunk->full().
        if (chunk->full() || (done && chunk->size() > 0)) {
            chunk->shrink();
            inBatch += chunk->size();
            batch->chunks.push_back(std::move(chunk));
            chunk = std::make_unique<PackedRecordChunk>(chunkRows);
        }
        // inBatch grows only when a chunk is added, so before the end a batch leaves right after a
        // chunk and carries the new strings of its rows. A query without rows delivers no batch.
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
    result.ok = !st.failed();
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
