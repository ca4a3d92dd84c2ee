#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class LedgerEvents;

// Follows the context's announcement that the ledger's content was replaced (a restore by this
// copy, or by another copy, noticed at this copy's next write, which the connection refused):
// once no modal window is open (a dialog running its own loop must end before the window behind
// it goes), it calls replaced() once, telling whether the restore was this copy's own. Until the
// new login nothing is written on what this copy still shows of the old content.
class ReplacedLedgerWatch : public QObject {
    Q_OBJECT
public:
    ReplacedLedgerWatch(LedgerEvents& events, std::function<void(bool byThisCopy)> replaced,
                        QObject* parent = nullptr);

    // How often the watch looks again while a modal window is open.
    static constexpr int kRetryMs = 200;

private:
    void noticed(bool byThisCopy);
    void whenNoModalWindow();

    std::function<void(bool)> m_replaced;
    QTimer m_retry;
    bool m_pending = false;
    bool m_byThisCopy = true;  // false once any announcement came from another copy
    bool m_told = false;
};
