/*
 * Decides by its scheme alone whether a request may go on, and signals each one it blocks.
 */
#include "ui/charts/ChartRequestInterceptor.h"

#include <QWebEngineUrlRequestInfo>

ChartRequestInterceptor::ChartRequestInterceptor(QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent) {}

bool ChartRequestInterceptor::isAllowed(const QUrl& url) {
    // QUrl keeps schemes in lower case.
    const QString scheme = url.scheme();
    return scheme == QLatin1String("qrc") || scheme == QLatin1String("data") ||
           scheme == QLatin1String("about");
}

void ChartRequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info) {
    // An allowed request is left untouched, so the engine carries on with it.
    if (isAllowed(info.requestUrl())) {
        return;
    }
    info.block(true);
    emit requestBlocked(info.requestUrl());
}
