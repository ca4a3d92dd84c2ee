#pragma once

#include <QString>

class QWidget;

// Saves a picture of the window to $ORLWEN_SCREENSHOT_DIR/<name>.png when that variable is set
// (under Xvfb, to look at a window as a user sees it); does nothing otherwise.
void saveScreenshot(QWidget& window, const QString& name);
