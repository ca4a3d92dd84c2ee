#include "ui/mainwin/ReplacedLedgerWatch.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include "core/store/Database.h"

ReplacedLedgerWatch::ReplacedLedgerWatch(Database& ledger, std::function<void()> replaced,
                                         QObject* parent)
    : QObject(parent), m_ledger(ledger), m_replaced(std::move(replaced)) {
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &ReplacedLedgerWatch::whenNoModalWindow);
    // The handler may run on a worker while this object goes on the window thread: it only posts
    // to the application object, and the guard is looked at there.
    const QPointer<ReplacedLedgerWatch> self(this);
    m_ledger.setReplacedHandler([self] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self] {
                if (self != nullptr) {
                    self->noticed();
                }
            },
            Qt::QueuedConnection);
    });
}

ReplacedLedgerWatch::~ReplacedLedgerWatch() {
    m_ledger.setReplacedHandler({});
}

void ReplacedLedgerWatch::noticed() {
    if (!m_told) {
        whenNoModalWindow();
    }
}

void ReplacedLedgerWatch::whenNoModalWindow() {
    if (m_told) {
        return;
    }
    if (QApplication::activeModalWidget() != nullptr) {
        m_retry.start(kRetryMs);
        return;
    }
    m_told = true;
    m_replaced();
}
