#pragma once

#include <QObject>

#include <functional>

class ElidedLabel;
class QStatusBar;
class RecordListController;

// The two parts of the main window's status bar: on the left the list's filter, on the right its
// message, both as the record list's controller says them. The left one is as wide as its text,
// at least the width its filter command gives it; the right one takes the rest. A text wider than
// its part is cut with "…" and shown whole as the tooltip; a click on the bar runs clicked (the
// main window shows both texts whole in the account status window).
class RecordStatusBar : public QObject {
    Q_OBJECT
public:
    RecordStatusBar(QStatusBar* bar, const RecordListController& controller,
                    std::function<void()> clicked);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStatusBar* m_bar;
    ElidedLabel* m_part0 = nullptr;
    ElidedLabel* m_part1 = nullptr;
    std::function<void()> m_clicked;
};
