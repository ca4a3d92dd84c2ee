#pragma once

#include <QObject>

#include <functional>

#include "core/common/LatestRun.h"

class ElidedLabel;
class QStatusBar;
class RecordListController;

// The two parts of the main window's status bar: on the left the list's filter, on the right its
// message, both as the record list's controller says them. The left one is as wide as its text,
// at least the width its filter command gives it; the right one takes the rest. A text wider than
// its part is cut with "…" and shown whole as the tooltip; a click on the bar runs clicked (the
// main window shows both texts whole in the account status window). At the right end the month's
// budget and what is left of it, red when it is exceeded, read again on a worker after every
// load of the list, deletion, edit and budget change; nothing shows there while no budget is set.
class RecordStatusBar : public QObject {
    Q_OBJECT
public:
    RecordStatusBar(QStatusBar* bar, const RecordListController& controller,
                    std::function<void()> clicked);

    // Reads the month's budget again and shows it when read.
    void refreshBudget();

signals:
    // The budget part shows what was read.
    void budgetShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStatusBar* m_bar;
    ElidedLabel* m_part0 = nullptr;
    ElidedLabel* m_part1 = nullptr;
    ElidedLabel* m_budget = nullptr;
    const RecordListController& m_controller;
    LatestRun m_budgetRead;
    std::function<void()> m_clicked;
};
