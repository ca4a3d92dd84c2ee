#pragma once

#include <QObject>

// What happens to the ledger as a whole that every window must follow: its whole content was
// replaced by a restore, by this copy of the program or by another copy (which this copy notices
// at its next write: Database::wasReplaced). One object of the context; replaced() is delivered
// on the thread the object lives on (the window thread), whatever thread announced it, and after
// the announcing call has returned.
class LedgerEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Safe on any thread.
    void announceReplaced(bool byThisCopy);
    // Records or loans changed outside the windows that show them (a change reverted from the
    // change history): safe on any thread.
    void announceRecordsChanged();

signals:
    // The windows close what showed the old content; the main window hands over to a new login.
    void replaced(bool byThisCopy);
    // The budgets were changed (by the budget window, on the window thread): what shows them reads
    // them again.
    void budgetsChanged();
    // The record list reloads.
    void recordsChanged();
};
