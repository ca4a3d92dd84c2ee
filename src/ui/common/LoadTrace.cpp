/*
 * Watches the application's events and writes one time stamp each for the first input, the first
 * table painted with rows and the first totals painted. installIfWanted hooks the filter in, and
 * eventFilter tests each event against three flags that are set once and never cleared.
 */
#include "ui/common/LoadTrace.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>

#include <time.h>

#include <cstdio>

namespace {

void writeTrace(const char* what) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds and nanoseconds are joined into milliseconds: 2 s and 500000000 ns give 2500.000.
    std::fprintf(stderr, "orlwen-trace %s %.3f\n", what,
                 static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6);
    std::fflush(stderr);
}

}  // namespace

void LoadTrace::installIfWanted(QApplication& app) {
    // A variable that is set but empty counts as set too.
    if (qEnvironmentVariableIsSet("ORLWEN_TRACE_LOAD")) {
        app.installEventFilter(new LoadTrace(&app));
    }
}

// An application filter runs before the receiver, so a paint is stamped just before it happens.
// The base class returns false, so no event is held back.
bool LoadTrace::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (!m_input && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
                m_input = true;
                writeTrace("input");
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            if (!m_input) {
                m_input = true;
                writeTrace("input");
            }
            break;
        case QEvent::Paint:
            // The flag is tested first, so later paints skip the look-up.
            if (!m_rows && watched->parent() != nullptr) {
                const auto* table = qobject_cast<const QTableView*>(watched->parent());
                // A table's cells are painted on its viewport, a child widget, so the viewport is
                // what receives the event. An empty table leaves the flag open for a later paint.
                if (table != nullptr && table->viewport() == watched && table->model() != nullptr &&
                    table->model()->rowCount() > 0) {
                    m_rows = true;
                    writeTrace("rows");
                }
            }
            if (!m_totals && watched->objectName() == QLatin1String("statusPart1")) {
                const auto* label = qobject_cast<const QLabel*>(watched);
                // The label may be painted earlier with another text; only one with this beginning
                // counts.
                if (label != nullptr &&
                    label->text().startsWith(QStringLiteral("当前记录总收入"))) {
                    m_totals = true;
                    writeTrace("totals");
                }
            }
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}
