#pragma once

#include <QProgressBar>
#include <QTimer>

// A small moving bar that shows a window is working, for work that usually ends at once: it
// appears only when the work takes longer than a moment, so quick work never makes it flicker.
class BusyBar : public QProgressBar {
    Q_OBJECT
public:
    explicit BusyBar(QWidget* parent = nullptr);

    // Work has started: the bar shows once it has run longer than kDelayMs.
    void start();
    // The work has ended: the bar goes.
    void stop();

    static constexpr int kDelayMs = 300;

private:
    QTimer m_delay;
};
