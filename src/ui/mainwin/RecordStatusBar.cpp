/*
 * Shows the filter, message and budget labels of a status bar and keeps them in step with the
 * record list's controller. The filter and message texts arrive ready-made in the controller's
 * signals, while the budget text is read on the context's thread pool and put on its label when
 * the read ends. An event filter on the bar and its labels turns a left press into a call of the
 * stored callback.
 */
#include "ui/mainwin/RecordStatusBar.h"

#include <QMouseEvent>
#include <QStatusBar>

#include <utility>

#include "core/budget/BudgetStatus.h"
#include "core/recordlist/ListStatusTexts.h"
#include "core/recordlist/RecordListController.h"
#include "core/startup/AppContext.h"
#include "ui/common/ElidedLabel.h"

// No budget is read here: its label stays hidden until one of the signals wired below, or a
// caller, runs refreshBudget().
RecordStatusBar::RecordStatusBar(QStatusBar* bar, const RecordListController& controller,
                                 std::function<void()> clicked)
    : QObject(bar), m_bar(bar), m_controller(controller), m_clicked(std::move(clicked)) {
    bar->setSizeGripEnabled(true);
    m_part0 = new ElidedLabel(controller.filterStatus().text, bar);
    m_part0->setObjectName(QStringLiteral("statusPart0"));
    m_part0->setMinimumWidth(controller.filterStatus().width);
    m_part1 = new ElidedLabel(controller.message(), bar);
    m_part1->setObjectName(QStringLiteral("statusPart1"));
    // Ignored keeps a long message from asking for more width and so widening the window; the
    // stretch of 1 below gives this label the room that is left.
    m_part1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_part1->setMinimumWidth(1);
    bar->addWidget(m_part0);
    bar->addWidget(m_part1, 1);
    m_budget = new ElidedLabel(QString(), bar);
    m_budget->setObjectName(QStringLiteral("statusBudget"));
    m_budget->hide();
    bar->addPermanentWidget(m_budget);
    bar->installEventFilter(this);
    m_part0->installEventFilter(this);
    m_part1->installEventFilter(this);
    m_budget->installEventFilter(this);

    connect(&controller, &RecordListController::filterStatusChanged, this,
            [this](const QString& text, int width) {
                m_part0->setText(text);
                m_part0->setMinimumWidth(width);
            });
    connect(&controller, &RecordListController::messageChanged, m_part1, &QLabel::setText);

    connect(&controller, &RecordListController::loaded, this, &RecordStatusBar::refreshBudget);
    connect(&controller, &RecordListController::deletionEnded, this,
            &RecordStatusBar::refreshBudget);
    // A stored edit is recognised by its message text alone, so the controller must send exactly
    // editSucceededText() or the budget shown goes stale after an edit.
    connect(&controller, &RecordListController::messageChanged, this, [this](const QString& text) {
        if (text == ListStatusTexts::editSucceededText()) {
            refreshBudget();
        }
    });
    connect(&controller.context().ledgerEvents(), &LedgerEvents::budgetsChanged, this,
            &RecordStatusBar::refreshBudget);
}

// The user id and month are taken before the worker starts and copied into it, so the read keeps
// the values of this call. A context time of 15 March 2024 gives "2024-03".
void RecordStatusBar::refreshBudget() {
    AppContext* context = &m_controller.context();
    const int userId = context->loggedInId();
    const QString month = context->now().toString(QStringLiteral("yyyy-MM"));
    m_budgetRead.start(
        context->threadPool(), this,
        [context, userId, month](std::stop_token) {
            return BudgetStatus::read(context->ledgerDb(), userId, month);
        },
        [this](const std::optional<BudgetStatus::Text>& status) {
            // An unreadable ledger keeps what was shown; no budget shows nothing.
            if (status) {
                m_budget->setText(status->text);
                m_budget->setStyleSheet(status->exceeded ? QStringLiteral("color: #c62828;")
                                                         : QString());
                m_budget->setVisible(!status->text.isEmpty());
            }
            // Emitted after an unreadable ledger too, so a listener waiting for the end of a read
            // is always answered.
            emit budgetShown();
        });
}

bool RecordStatusBar::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == m_bar || watched == m_part0 || watched == m_part1 || watched == m_budget) &&
        event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        m_clicked();
        // Consuming the press keeps one on a label from travelling on to the bar, which would run
        // the callback a second time.
        return true;
    }
    return QObject::eventFilter(watched, event);
}
