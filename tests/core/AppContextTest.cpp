#include <gtest/gtest.h>

#include <QObject>
#include <QSemaphore>

#include <memory>

#include "core/common/AsyncTask.h"
#include "core/records/RecordBatch.h"
#include "core/startup/AppContext.h"
#include "core/startup/Startup.h"
#include "core/store/Database.h"
#include "support/CoreApp.h"
#include "support/TempProgramDir.h"

namespace {

int storedRecords(const QString& ledgerPath) {
    Database db;
    if (!db.open(ledgerPath, false)) {
        return -1;
    }
    return db.query(QStringLiteral("select id from main_brov")).count();
}

}  // namespace

// The program may end while a worker still saves (the login window closed during a
// remembered-password save, the tray's exit during a batch save): the context waits for the work
// before the connections close, so the worker never touches a freed context (AddressSanitizer
// reports it otherwise) and the batch ends committed whole.
TEST(AppContext, EndingWaitsForRunningWorkAndItsTransaction) {
    ensureCoreApp();
    TempProgramDir program;
    constexpr int kRows = 20000;
    QList<EntryRow> rows;
    for (int i = 0; i < kRows; ++i) {
        rows.append(
            {QStringLiteral("餐饮"), {}, QString::number(i), QStringLiteral("现金"), {}, {}});
    }
    QSemaphore started;
    bool outcomeSeen = false;
    {
        auto context = std::make_unique<AppContext>(program.path());
        ASSERT_EQ(Startup::run(*context, program.executable()), Startup::Result::Ok);
        context->setLoggedIn(QStringLiteral("家庭"), 1);
        QObject window;
        AppContext* raw = context.get();
        AsyncTask::run(
            context->threadPool(), &window,
            [raw, &started, rows] {
                started.release();
                return RecordBatch::saveAndLog(*raw, QStringLiteral("2024-05-01 08:30:00"), rows);
            },
            [&outcomeSeen](const BatchOutcome&) { outcomeSeen = true; });
        started.acquire();
        context.reset();  // the end of main(): the work is still running
    }
    EXPECT_FALSE(outcomeSeen);  // the window was gone before the callback could run
    EXPECT_EQ(storedRecords(program.dataDir() + QStringLiteral("zb.brov")), kRows);
}
