/*
 * Turns calls from any thread into signals emitted later, through queued calls on the object's own
 * thread.
 */
#include "core/startup/LedgerEvents.h"

void LedgerEvents::announceReplaced(bool byThisCopy) {
    QMetaObject::invokeMethod(
        this, [this, byThisCopy] { emit replaced(byThisCopy); }, Qt::QueuedConnection);
}

void LedgerEvents::announceRecordsChanged() {
    QMetaObject::invokeMethod(
        this, [this] { emit recordsChanged(); }, Qt::QueuedConnection);
}
