#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class Database;

// Watches for another copy of the program having replaced the whole ledger (a restore from a
// backup): the connection then refuses every write (Database::wasReplaced) and calls its handler,
// on whatever thread tried the write. The watch brings that to the window thread and, once no
// modal window is open (a dialog running its own loop must end before the window behind it
// goes), calls replaced() once. Until a new login nothing is written on what this copy still
// shows of the old content.
class ReplacedLedgerWatch : public QObject {
    Q_OBJECT
public:
    ReplacedLedgerWatch(Database& ledger, std::function<void()> replaced,
                        QObject* parent = nullptr);
    ~ReplacedLedgerWatch() override;

    // How often the watch looks again while a modal window is open.
    static constexpr int kRetryMs = 200;

private:
    void noticed();
    void whenNoModalWindow();

    Database& m_ledger;
    std::function<void()> m_replaced;
    QTimer m_retry;
    bool m_told = false;
};
