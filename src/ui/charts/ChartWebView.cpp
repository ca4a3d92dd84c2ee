/*
 * Answers the engine's call for a new window with null.
 */
#include "ui/charts/ChartWebView.h"

ChartWebView::ChartWebView(QWidget* parent) : QWebEngineView(parent) {}

QWebEngineView* ChartWebView::createWindow(QWebEnginePage::WebWindowType) {
    return nullptr;
}
