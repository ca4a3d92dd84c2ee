/*
 * Holds back the news of a replaced ledger until no modal window is active, looking again by a
 * single-shot timer, then runs the callback once.
 */
#include "ui/mainwin/ReplacedLedgerWatch.h"

#include <QApplication>
#include <QWidget>

#include "core/startup/LedgerEvents.h"

ReplacedLedgerWatch::ReplacedLedgerWatch(LedgerEvents& events,
                                         std::function<void(bool byThisCopy)> replaced,
                                         QObject* parent)
    : QObject(parent), m_replaced(std::move(replaced)) {
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &ReplacedLedgerWatch::whenNoModalWindow);
    connect(&events, &LedgerEvents::replaced, this, &ReplacedLedgerWatch::noticed);
}

void ReplacedLedgerWatch::noticed(bool byThisCopy) {
    // One announcement from another copy settles the answer: true then false gives false, and so
    // does false then true.
    m_byThisCopy = m_byThisCopy && byThisCopy;
    m_pending = true;
    whenNoModalWindow();
}

void ReplacedLedgerWatch::whenNoModalWindow() {
    if (m_told || !m_pending) {
        return;
    }
    if (QApplication::activeModalWidget() != nullptr) {
        m_retry.start(kRetryMs);
        return;
    }
    // Set before the call, so an announcement that arrives while the callback runs cannot start it
    // again.
    m_told = true;
    m_replaced(m_byThisCopy);
}
