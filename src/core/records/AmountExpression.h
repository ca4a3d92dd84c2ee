#pragma once

#include <QString>

// Evaluates what the user typed into an amount cell or box: + - * / ^, parentheses and the
// functions sin( cos( tg( ctg( (arguments in degrees). Any other character is dropped, so
// "12元" reads as 12. A text without operators comes back exactly as typed ("12.50" stays
// "12.50"); computed values come back as amount texts. An invalid expression (division by
// zero, a dangling operator, an unclosed function call, a result that is not finite) gives "".
QString evaluateAmount(const QString& text);
