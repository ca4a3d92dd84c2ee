#pragma once

#include <functional>

#include "core/charts/ChartClicks.h"

class AppContext;
class Prompter;
class QTableView;
class QWidget;

// What the windows the main window opens need of it. Every window opened is the main window's
// child; the callbacks report back what the main window does afterwards.
struct LaunchContext {
    AppContext& context;
    Prompter& prompter;
    QWidget* owner;          // the main window
    const QTableView* list;  // the record list as shown (the print windows read it)
    // The window asks for the record list to reload (the reload runs after a modal window has
    // closed).
    std::function<void()> reloadList;
    // The advanced settings were saved: the list takes the new display settings.
    std::function<void()> settingsSaved;
    // A chart window asks for the records behind a slice or a bar: the list shows them.
    std::function<void(const ChartClicks::RecordsAsk&)> showRecords;
};
