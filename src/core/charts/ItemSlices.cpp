#include "core/charts/ItemSlices.h"

#include <QMutexLocker>

#include <map>
#include <string>
#include <string_view>

#include "core/store/Database.h"
#include "core/store/Statement.h"

namespace ItemSlices {

namespace {

// How many rows are read between two looks at the stop request.
constexpr int kStopCheckRows = 4096;

QString statementText(const Request& request) {
    // Column names come from the fixed choices; every value is bound.
    QString name;
    switch (request.grouping) {
        case Grouping::Category:
            name = QStringLiteral("lb");
            break;
        case Grouping::Account:
            name = QStringLiteral("fl");
            break;
        case Grouping::Handler:
            name = QStringLiteral("ljr");
            break;
    }
    const QString amount =
        request.amount == Amount::Income ? QStringLiteral("q1") : QStringLiteral("q2");
    return QStringLiteral(
               "SELECT %1, %2 FROM main_brov WHERE addtime >= ? AND addtime <= ? "
               "AND userid = ?")
        .arg(name, amount);
}

}  // namespace

QList<ChartPages::Slice> sum(Database& db, const Request& request, std::stop_token stop) {
    // The records are summed per name as the range index gives them (by time); the names are
    // then put in the byte order that an ORDER BY on the column would give, which is the order
    // of the slices. A std::map orders std::string keys as memcmp does, like SQLite's BINARY
    // collation of UTF-8 text; a missing name sorts before every text, as NULL does.
    double missingSum = 0;
    bool anyMissing = false;
    std::map<std::string, double, std::less<>> sums;
    {
        Statement statement(db, statementText(request), {request.from, request.to, request.userId});
        if (!statement.isValid()) {
            return {};
        }
        QMutexLocker lock(statement.lock());
        // The last name looked up: records of one name often follow each other.
        std::map<std::string, double, std::less<>>::iterator last = sums.end();
        int sinceCheck = 0;
        while (statement.step()) {
            if (++sinceCheck == kStopCheckRows) {
                sinceCheck = 0;
                if (stop.stop_requested()) {
                    return {};
                }
                // Other threads' statements on the connection get their turn between batches.
                lock.unlock();
                lock.relock();
            }
            const double value = statement.realAt(1);
            if (statement.isNullAt(0)) {
                missingSum += value;
                anyMissing = true;
                continue;
            }
            const std::string_view name = statement.utf8At(0);
            if (last == sums.end() || last->first != name) {
                last = sums.find(name);
                if (last == sums.end()) {
                    last = sums.emplace(std::string(name), 0.0).first;
                }
            }
            last->second += value;
        }
        if (statement.failed()) {
            return {};
        }
    }

    QList<ChartPages::Slice> slices;
    auto append = [&slices](const QString& name, double value) {
        if (!slices.isEmpty() && slices.last().name == name) {
            slices.last().value += value;
        } else {
            slices.append({name, value});
        }
    };
    if (anyMissing) {
        append(kUnknownName, missingSum);
    }
    for (const auto& [name, value] : sums) {
        append(name.empty() ? kUnknownName
                            : QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())),
               value);
    }
    return slices;
}

}  // namespace ItemSlices
