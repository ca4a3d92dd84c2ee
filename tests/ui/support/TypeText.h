#pragma once

#include <QString>

class QWidget;

// Types text as a user would: ASCII through key presses, everything else as text committed by
// an input method (how Chinese reaches a line edit).
void typeText(QWidget* widget, const QString& text);
