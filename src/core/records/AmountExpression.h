#pragma once

#include <QString>

#include <optional>

// Evaluates what the user typed into an amount cell or box: + - * / ^, parentheses and the
// functions sin( cos( tg( ctg( (arguments in degrees). Full-width digits, operators, points and
// parentheses as a Chinese input method types them ("１２＋３", "（", "×", "÷") are read as their
// ASCII forms. Any other character is dropped, so "12元" reads as 12. A text without operators
// comes back exactly as typed ("12.50" stays "12.50"); computed values come back as amount
// texts. A blank text gives "" (nothing typed). An invalid expression (division by zero, a
// dangling operator, an unclosed function call, a result that is not finite, nothing left to
// compute) gives no value.
std::optional<QString> evaluateAmountExpression(const QString& text);

// evaluateAmountExpression() with an invalid expression read as "".
QString evaluateAmount(const QString& text);
