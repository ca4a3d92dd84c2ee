/*
 * Shows an indeterminate bar through a single-shot timer that stop() cancels.
 */
#include "ui/common/BusyBar.h"

namespace {

constexpr int kWidth = 80;

}  // namespace

BusyBar::BusyBar(QWidget* parent) : QProgressBar(parent) {
    // Minimum and maximum both 0 make Qt draw a moving bar instead of a share done.
    setRange(0, 0);
    setTextVisible(false);
    setFixedWidth(kWidth);
    setVisible(false);
    m_delay.setSingleShot(true);
    connect(&m_delay, &QTimer::timeout, this, [this] { setVisible(true); });
}

void BusyBar::start() {
    m_delay.start(kDelayMs);
}

void BusyBar::stop() {
    m_delay.stop();
    setVisible(false);
}
