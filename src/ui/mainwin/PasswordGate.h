#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

#include "core/common/ProtectedOperation.h"
#include "ui/mainwin/LaunchContext.h"

// The password gate in front of the main window's protected operations. An operation whose
// switch is off (ProtectionRule) runs at once; otherwise it is parked in the context's
// pendingOperation and the gate ("账本身份验证") opens. A correct password arms the
// pending-operation timer, so the operation runs after the modal gate has closed and may open
// modal windows of its own.
class PasswordGate : public QObject {
    Q_OBJECT
public:
    // run: performs an operation once it may run.
    PasswordGate(const LaunchContext& launch, std::function<void(ProtectedOperation)> run,
                 QObject* parent);

    void request(ProtectedOperation operation);

private:
    // Runs the operation parked in the context's pendingOperation.
    void runPending();

    const LaunchContext& m_launch;
    std::function<void(ProtectedOperation)> m_run;
    QTimer m_pendingTimer{this};  // armed by the gate after a correct password
};
