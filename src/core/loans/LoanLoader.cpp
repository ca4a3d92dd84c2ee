#include "core/loans/LoanLoader.h"

#include "core/startup/AppContext.h"

LoanLoader::LoanLoader(AppContext& context, QObject* parent)
    : QObject(parent), m_context(context) {}

void LoanLoader::start(const LoanView& view) {
    Database* db = &m_context.ledgerDb();
    const int userId = m_context.loggedInId();
    // LatestRun drops the result of a load a newer one has taken over.
    m_run.start(
        m_context.threadPool(), this,
        [db, userId, view, spare = std::move(m_spare)](std::stop_token) mutable {
            return std::make_shared<LoanList>(LoanQuery::load(*db, userId, view, std::move(spare)));
        },
        [this](const std::shared_ptr<LoanList>& loans) { emit loaded(loans); });
}
