/*
 * Decides when to look for due schedule dates and opens the due list when there are some. The
 * first list load, the midnight timer and the retry timer all lead to proposeDue(), which reads on
 * a worker and then shows the window, starts the retry timer or does nothing. m_reading and
 * m_window keep a second reading or window from starting beside the first.
 */
#include "ui/schedule/ScheduleWatch.h"

#include <memory>

#include "core/common/AsyncTask.h"
#include "core/recordlist/RecordListController.h"
#include "core/schedule/ScheduleStore.h"
#include "core/schedule/ScheduleTexts.h"
#include "core/startup/AppContext.h"
#include "ui/schedule/DueListWindow.h"

namespace {

// ok is kept apart from the list so that a failed reading, which is retried, is not taken for an
// empty one, which is not.
struct DueRead {
    bool ok = false;
    QList<DueOccurrence> due;
};

}  // namespace

ScheduleWatch::ScheduleWatch(const LaunchContext& launch, RecordListController& list,
                             QObject* parent)
    : QObject(parent), m_launch(launch) {
    setObjectName(QStringLiteral("scheduleWatch"));
    m_midnight.setObjectName(QStringLiteral("scheduleMidnightTimer"));
    m_midnight.setSingleShot(true);
    m_retry.setObjectName(QStringLiteral("scheduleRetryTimer"));
    m_retry.setSingleShot(true);
    // The timer is single-shot, so it has to be armed again each time for the following midnight.
    connect(&m_midnight, &QTimer::timeout, this, [this] {
        armMidnight();
        proposeDue();
    });
    connect(&m_retry, &QTimer::timeout, this, &ScheduleWatch::proposeDue);
    // The login's proposal waits for the first load of the list, so the main window is shown
    // and filled before the due list asks for attention; without a first load (加载方式 "不加载")
    // it follows once the window is up.
    if (list.isLoading()) {
        // The handler needs its own connection to disconnect itself, but connect() returns it only
        // after the lambda is made; the shared pointer bridges that. Without the disconnect every
        // later load would propose again, including the reload after posting.
        auto first = std::make_shared<QMetaObject::Connection>();
        *first = connect(&list, &RecordListController::loaded, this, [this, first] {
            disconnect(*first);
            proposeDue();
        });
    } else {
        QTimer::singleShot(0, this, &ScheduleWatch::proposeDue);
    }
    armMidnight();
}

DueListWindow* ScheduleWatch::dueWindow() const {
    return m_window.data();
}

// The wait is worked out afresh from the current time. At 22:00 it is 7,200,000 ms plus the extra
// second, so 7,201,000 ms; a whole day still fits an int.
void ScheduleWatch::armMidnight() {
    m_midnight.start(
        int(ScheduleTexts::msecsToNextMidnight(m_launch.context.now()) + kPastMidnightMs));
}

void ScheduleWatch::proposeDue() {
    if (m_reading || (m_window != nullptr && m_window->isVisible())) {
        return;
    }
    m_reading = true;
    // This reading takes the place of a pending retry; if it fails too, the timer starts anew.
    m_retry.stop();
    AppContext* context = &m_launch.context;
    const QDate today = context->now().date();
    // The worker gets the context and a fixed date by value and leaves m_reading, the timer and
    // the window to the second function.
    AsyncTask::run(
        context->threadPool(), this,
        [context, today] {
            DueRead read;
            read.ok =
                ScheduleStore::due(context->ledgerDb(), context->loggedInId(), today, read.due);
            return read;
        },
        [this](const DueRead& read) {
            m_reading = false;
            if (!read.ok) {
                m_retry.start(kRetryMs);  // a busy ledger: later
            } else if (!read.due.isEmpty()) {
                show(read.due);
            }
            emit proposed();
        });
}

// The window deletes itself on closing, and the QPointer then turns null, so dueWindow() never
// returns a dangling pointer.
void ScheduleWatch::show(const QList<DueOccurrence>& due) {
    auto* window = new DueListWindow(m_launch.context, m_launch.prompter, m_launch.owner);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setOccurrences(due);
    connect(window, &DueListWindow::posted, this, [reload = m_launch.reloadList](int count) {
        if (count > 0) {
            reload();
        }
    });
    connect(window, &DueListWindow::postFailed, this, [this] { m_retry.start(kRetryMs); });
    m_window = window;
    window->show();
}
