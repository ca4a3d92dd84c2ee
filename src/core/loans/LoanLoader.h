#pragma once

#include <QObject>

#include <memory>
#include <utility>

#include "core/common/LatestRun.h"
#include "core/loans/LoanQuery.h"

class AppContext;

// Runs the register's loads on the context's thread pool, for the account logged in when the
// load starts. A load started while another runs takes over: only the newest load's loans are
// handed on (LatestRun), so the list always ends up showing the view asked for last. The loans are
// read whole on the worker and handed over without a copy.
class LoanLoader : public QObject {
    Q_OBJECT
public:
    explicit LoanLoader(AppContext& context, QObject* parent = nullptr);

    // Starts loading the view.
    void start(const LoanView& view);
    bool isLoading() const { return m_run.isRunning(); }
    // Rows no longer shown: the next load reads into their memory.
    void recycle(LoanRows rows) { m_spare = std::move(rows); }

signals:
    // The newest load has ended with these loans; a receiver may take them over.
    void loaded(const std::shared_ptr<LoanList>& loans);

private:
    AppContext& m_context;
    LatestRun m_run;
    LoanRows m_spare;
};
