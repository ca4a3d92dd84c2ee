#include "core/recordlist/RecordLoader.h"

#include <QMutexLocker>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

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
// The first batch is small so the list shows rows at once.
constexpr int kFirstBatch = 200;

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
            out.push_back(0xFFFD);
            ++p;
            continue;
        }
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
        if (!good || code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++p;
            continue;
        }
        p += extra + 1;
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
    }
}

// An amount column: numbers as they are; NULL and text (files written by other programs)
// count as 0 in the list and in the totals.
double amountAt(const Statement& st, int column) {
    return st.isNumberAt(column) ? st.realAt(column) : 0.0;
}

using Deliver = std::function<void(std::shared_ptr<LoadedRowBatch>)>;

// Reads the rows of the query into batches. Stops early (without a result) when cancelled.
LoadResult readRecords(Database& db, const BuiltQuery& query, int batchSize,
                       const std::function<bool()>& cancelled, const Deliver& deliver) {
    using namespace RecordQuery;
    LoadResult result;
    Statement st(db, query.sql, query.params);
    if (!st.isValid()) {
        return result;
    }

    std::unordered_map<std::string, quint32, StringHash, std::equal_to<>> numbers;
    const auto numberOf = [&numbers, &st](int column, LoadedRowBatch& batch) -> quint32 {
        const std::string_view key = st.utf8At(column);
        if (key.empty()) {
            return 0;
        }
        const auto found = numbers.find(key);
        if (found != numbers.end()) {
            return found->second;
        }
        const auto number = static_cast<quint32>(numbers.size() + 1);
        numbers.emplace(std::string(key), number);
        batch.newStrings.append(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())));
        return number;
    };
    const auto appendText = [](std::vector<char16_t>& out, std::string_view bytes) {
        appendUtf8(out, reinterpret_cast<const unsigned char*>(bytes.data()),
                   static_cast<int>(bytes.size()));
    };

    auto batch = std::make_shared<LoadedRowBatch>();
    int wanted = std::min(batchSize, kFirstBatch);
    batch->rows.reserve(static_cast<size_t>(wanted));
    bool done = false;
    quint32 n = 0;
    while (!done) {
        if (cancelled()) {
            return result;
        }
        {
            // One hold of the connection lock for a run of rows.
            QMutexLocker lock(st.lock());
            const auto full = static_cast<size_t>(wanted);
            for (int i = 0; i < kRowsPerLock && batch->rows.size() < full; ++i) {
                if (!st.step()) {
                    done = true;
                    break;
                }
                PackedRecord row;
                row.id = st.integerAt(IdField);
                const std::string_view time = st.utf8At(TimeField);
                const qint64 packed = packTimeText(time.data(), static_cast<int>(time.size()));
                if (packed >= 0) {
                    row.time = packed;
                } else {
                    const auto offset = static_cast<qint64>(batch->text.size());
                    appendText(batch->text, time);
                    row.time = (offset << 32) | static_cast<qint64>(batch->text.size() -
                                                                    static_cast<size_t>(offset));
                    row.flags = PackedRecord::TimeIsText;
                }
                row.category = numberOf(CategoryField, *batch);
                row.income = amountAt(st, IncomeField);
                row.expense = amountAt(st, ExpenseField);
                row.account = numberOf(AccountField, *batch);
                row.handler = numberOf(HandlerField, *batch);
                row.remarkOffset = static_cast<quint32>(batch->text.size());
                appendText(batch->text, st.utf8At(RemarkField));
                row.remarkLength = static_cast<quint32>(batch->text.size() - row.remarkOffset);
                row.number = ++n;
                result.income += row.income;
                result.expense += row.expense;
                batch->rows.push_back(row);
            }
        }
        if (static_cast<int>(batch->rows.size()) >= wanted || done) {
            if (!batch->rows.empty() || !batch->newStrings.isEmpty()) {
                batch->text.shrink_to_fit();
                deliver(std::move(batch));
                batch = std::make_shared<LoadedRowBatch>();
                // Later batches grow with the list: every insertion costs a view time in
                // proportion to the rows it holds, so a long list arrives in few insertions
                // while a short one still fills visibly.
                wanted = std::max(batchSize, static_cast<int>(n / 4));
                batch->rows.reserve(static_cast<size_t>(wanted));
            }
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
    cancel();
    waitForWorker();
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
        m_model->beginLoad();
        m_model->setColumnTitles(query.titles);
    }
    m_loading = true;

    std::shared_ptr<Shared> shared = m_shared;
    Database* db = &m_db;
    const int batchSize = m_batchSize;
    m_workers.append(QtConcurrent::run(m_pool, [this, shared, db, query, batchSize, request] {
        const auto cancelled = [&shared, request] { return shared->current.load() != request; };
        const LoadResult read =
            readRecords(*db, query, batchSize, cancelled,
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
        m_model->beginLoad();
        m_model->setColumnTitles(query.titles);
    }
    m_loading = true;
    LoadResult result = readRecords(
        m_db, query, m_batchSize, [] { return false; },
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
