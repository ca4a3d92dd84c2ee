#pragma once

#include <QString>

// The desktop's calculator: the first of gnome-calculator, kcalc, mate-calc, galculator,
// qalculate-gtk and xcalc found on the PATH; "" when there is none.
QString findSystemCalculator();

// Starts it detached from this program; false when none is found or it cannot start.
bool startSystemCalculator();
