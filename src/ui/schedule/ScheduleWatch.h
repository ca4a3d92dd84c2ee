#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include "core/schedule/Schedule.h"
#include "ui/mainwin/LaunchContext.h"

class DueListWindow;
class RecordListController;

// Proposes the due list of the schedules: once the main window's list has loaded after the
// login (or at once when the settings load nothing), at each midnight while the program runs (a
// timer to the next midnight, not a poll), and again a while after the ledger was busy. Nothing is
// proposed when nothing is due; a list already open is not opened twice. Posted records reload the
// main window's list.
class ScheduleWatch : public QObject {
    Q_OBJECT
public:
    // How long after a busy ledger the list is proposed again.
    static constexpr int kRetryMs = 5 * 60 * 1000;
    // The midnight timer fires this long after midnight, so "today" is surely the new day.
    static constexpr int kPastMidnightMs = 1000;

    ScheduleWatch(const LaunchContext& launch, RecordListController& list, QObject* parent);

    // Reads what is due on a worker and shows the list when anything is.
    void proposeDue();

    // The due list shown now, or nullptr.
    DueListWindow* dueWindow() const;
    QTimer& midnightTimer() { return m_midnight; }
    QTimer& retryTimer() { return m_retry; }

signals:
    // A reading of what is due has ended (shown, nothing due, or failed).
    void proposed();

private:
    void armMidnight();
    void show(const QList<DueOccurrence>& due);

    LaunchContext m_launch;
    QTimer m_midnight;
    QTimer m_retry;
    QPointer<DueListWindow> m_window;
    bool m_reading = false;
};
