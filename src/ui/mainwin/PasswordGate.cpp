/*
 * Runs an operation at once or after a password, with the context's pendingOperation carrying it
 * across the wait: request() parks a code there, the callback given to the gate window only starts
 * a timer, and runPending() turns the code back into an operation.
 */
#include "ui/mainwin/PasswordGate.h"

#include <utility>

#include "core/common/ProtectionRule.h"
#include "core/startup/AppContext.h"
#include "ui/mainwin/WindowLauncher.h"

// launch is kept by reference, so it must outlive this object.
PasswordGate::PasswordGate(const LaunchContext& launch, std::function<void(ProtectedOperation)> run,
                           QObject* parent)
    : QObject(parent), m_launch(launch), m_run(std::move(run)) {
    m_pendingTimer.setObjectName(QStringLiteral("pendingOperationTimer"));
    m_pendingTimer.setSingleShot(true);
    connect(&m_pendingTimer, &QTimer::timeout, this, &PasswordGate::runPending);
}

void PasswordGate::request(ProtectedOperation operation) {
    AppContext& context = m_launch.context;
    if (!ProtectionRule::needsPassword(operation, context.settings())) {
        m_run(operation);
        return;
    }
    context.pendingOperation = protectedOperationCode(operation);
    WindowLauncher::openPasswordGate(m_launch, [this] { m_pendingTimer.start(10); });
}

void PasswordGate::runPending() {
    m_pendingTimer.stop();
    // A code that maps to no operation gives an empty optional, and nothing runs.
    if (const std::optional<ProtectedOperation> operation =
            protectedOperationFromCode(m_launch.context.pendingOperation)) {
        m_run(*operation);
    }
}
