#pragma once

class QWidget;

// Where the windows of the print path open: centred over the window that opened them (today's
// desktops otherwise put a parented top-level window at the screen's corner).
namespace WindowPlacement {

// The nearest visible window among a window's parents; nullptr when there is none.
QWidget* visibleOwner(const QWidget& window);

// Moves a window that is about to be shown so that it stands centred over its nearest visible
// owner, kept inside the owner's screen. Without a visible owner it stays where it is.
void centreOnOwner(QWidget& window);

}  // namespace WindowPlacement
