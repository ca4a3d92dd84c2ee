#pragma once

#include <QObject>

class QApplication;

// Off unless ORLWEN_TRACE_LOAD is set: then writes to stderr, once each, the moments a user
// waits for after logging in, as "orlwen-trace <what> <milliseconds>" on the monotonic clock
// (comparable between processes): "input" when the first Return or Enter key press or mouse
// button release reaches a window, "rows" when a table first paints with rows in it, "totals"
// when the status bar first paints the list's totals. The benchmark of the whole load
// (bench/e2e_load.sh) reads them; nothing else changes in the program.
class LoadTrace : public QObject {
public:
    // Installs the trace on app when the variable is set.
    static void installIfWanted(QApplication& app);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
    bool m_input = false;
    bool m_rows = false;
    bool m_totals = false;
};
