/*
 * Turns error-level console messages into the scriptError signal and drops the rest.
 */
#include "ui/charts/ChartPage.h"

ChartPage::ChartPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent) {}

void ChartPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level,
                                         const QString& message, int lineNumber,
                                         const QString& sourceId) {
    if (level != ErrorMessageLevel) {
        return;
    }
    emit scriptError(QStringLiteral("%1 (%2:%3)").arg(message, sourceId).arg(lineNumber));
}
