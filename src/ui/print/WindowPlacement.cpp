/*
 * Looks up the parent chain for a visible window and centres a given window over it, within the
 * available area of that window's screen.
 */
#include "ui/print/WindowPlacement.h"

#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace WindowPlacement {

QWidget* visibleOwner(const QWidget& window) {
    for (QWidget* up = window.parentWidget(); up != nullptr; up = up->parentWidget()) {
        QWidget* top = up->window();
        if (top->isVisible()) {
            return top;
        }
        // Jumps to the top-level window, so the next step goes on from that window's own parent.
        up = top;
    }
    return nullptr;
}

void centreOnOwner(QWidget& window) {
    const QWidget* owner = visibleOwner(window);
    if (owner == nullptr) {
        return;
    }
    const QRect ownerFrame = owner->frameGeometry();
    QRect placed(QPoint(0, 0), window.size());
    placed.moveCenter(ownerFrame.center());
    if (const QScreen* screen = owner->screen()) {
        const QRect available = screen->availableGeometry();
        // The max is applied last, so a window too large for the screen keeps its left and top
        // edges on it.
        placed.moveLeft(std::max(available.left(),
                                 std::min(placed.left(), available.right() - placed.width())));
        placed.moveTop(std::max(available.top(),
                                std::min(placed.top(), available.bottom() - placed.height())));
    }
    window.move(placed.topLeft());
}

}  // namespace WindowPlacement
