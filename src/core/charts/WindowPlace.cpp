/*
 * Writes a window rectangle as four comma-separated integers, reads it back, and fits it into a
 * screen area. An unusable text or area gives nullopt instead of a guessed rectangle, so parse's
 * result can go straight into restored.
 */
#include "core/charts/WindowPlace.h"

#include <QStringList>

#include <algorithm>

namespace WindowPlace {

QString text(const QRect& place) {
    return QStringLiteral("%1,%2,%3,%4")
        .arg(place.x())
        .arg(place.y())
        .arg(place.width())
        .arg(place.height());
}

std::optional<QRect> parse(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4) {
        return std::nullopt;
    }
    int numbers[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = parts[i].trimmed().toInt(&ok);
        if (!ok) {
            return std::nullopt;
        }
    }
    // Only the size must be positive; x and y may be negative, as on a screen left of the primary
    // one.
    if (numbers[2] <= 0 || numbers[3] <= 0) {
        return std::nullopt;
    }
    return QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
}

std::optional<QRect> restored(const std::optional<QRect>& saved, const QRect& available,
                              const QSize& frameExtra) {
    if (!saved || available.isEmpty()) {
        return std::nullopt;
    }
    // The frame's own extra size: the left border is taken as half the width extra, the title
    // bar and top border as the height extra less that border.
    const int side = std::max(0, frameExtra.width() / 2);
    const int top = std::max(0, frameExtra.height() - side);
    const int width = std::min(saved->width(), available.width() - 2 * side);
    const int height = std::min(saved->height(), available.height() - top - side);
    if (width <= 0 || height <= 0) {
        return std::nullopt;
    }
    // The size was cut first, so the lower bound never exceeds the upper, which std::clamp
    // requires. With area 0,0 1000x800 and extra 10x40, side is 5, and a saved width of 1200
    // becomes 990 at x 5.
    const int x = std::clamp(saved->x(), available.left() + side,
                             available.left() + available.width() - side - width);
    const int y = std::clamp(saved->y(), available.top() + top,
                             available.top() + available.height() - side - height);
    return QRect(x, y, width, height);
}

}  // namespace WindowPlace
