#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QVariant>

#include "core/recordlist/RecordListModel.h"
#include "core/recordlist/RecordLoader.h"
#include "core/recordlist/RecordQuery.h"
#include "core/store/Database.h"
#include "core/store/Schema.h"
#include "support/CoreApp.h"
#include "support/TempProgramDir.h"

// A temporary ledger file with the real schema, and helpers to load it into a list model
// through the loader the main window uses.
struct TestLedger {
    TempProgramDir dir;
    Database db;

    TestLedger() {
        ensureCoreApp();
        const QString path = dir.path() + QStringLiteral("/zb.brov");
        Schema::createLedgerFile(path);
        db.open(path, false);
    }

    // Inserts a record; a QVariant() amount or text stores NULL or text in the DOUBLE column.
    qint64 add(int userId, const QString& time, const QString& category, const QVariant& income,
               const QVariant& expense, const QString& account = QStringLiteral("现金"),
               const QVariant& remark = QString(), const QVariant& handler = QString()) {
        qint64 id = 0;
        db.execute(
            QStringLiteral("INSERT INTO main_brov (addtime, lb, q1, q2, fl, bs, userid, ljr) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {time, category, income, expense, account, remark, userId, handler}, &id);
        return id;
    }

    // Loads synchronously (the header-click path).
    LoadResult loadNow(RecordListModel& model, const RecordFilter& filter,
                       const SortState& sort = {}, bool negated = false, int userId = 1) {
        RecordLoader loader(db, model);
        return loader.loadNow(RecordQuery::build(filter, sort, negated, userId));
    }

    // The ids of the model's rows, top to bottom.
    static QList<qint64> ids(const RecordListModel& model) {
        QList<qint64> result;
        for (int r = 0; r < model.rowCount(); ++r) {
            result << model.recordId(r);
        }
        return result;
    }

    // Runs the event loop until the loader reports the given request finished (or a generous
    // guard expires, which the caller's checks then reveal).
    static LoadResult waitFor(RecordLoader& loader, quint64 request) {
        LoadResult got;
        QEventLoop loop;
        QObject::connect(&loader, &RecordLoader::finished, &loop, [&](const LoadResult& r) {
            if (r.request == request) {
                got = r;
                loop.quit();
            }
        });
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        return got;
    }
};
