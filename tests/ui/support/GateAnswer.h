#pragma once

#include <QString>

// Answers the unlock window that the next step opens modally: types the password and presses
// "解 锁", waits for the check on its worker, then closes the window if it is still open. A null
// password only closes it. *opened tells whether a gate was there to answer.
void answerGate(const QString& password, bool* opened);
