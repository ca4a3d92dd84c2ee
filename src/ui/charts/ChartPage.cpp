/*
 * Sorts the page's console messages by level: an info message that parses as a click report
 * becomes chartClicked, an error becomes scriptError with its source and line number, and
 * everything else is dropped without a signal.
 */
#include "ui/charts/ChartPage.h"

#include "core/charts/ChartClicks.h"

ChartPage::ChartPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent) {}

void ChartPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level,
                                         const QString& message, int lineNumber,
                                         const QString& sourceId) {
    if (level == InfoMessageLevel) {
        if (const auto click = ChartClicks::parse(message)) {
            emit chartClicked(click->series, click->name, click->index);
        }
        return;
    }
    if (level != ErrorMessageLevel) {
        return;
    }
    emit scriptError(QStringLiteral("%1 (%2:%3)").arg(message, sourceId).arg(lineNumber));
}
