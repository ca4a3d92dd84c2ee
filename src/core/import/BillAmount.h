#pragma once

#include <QStringView>

#include <optional>

// Amount cells of bills: "49.74", "¥28.16", "￥1,234.56", "1 234.56元", "-12.50", "+3".
namespace BillAmount {

// The signed amount of a cell: blanks (also full-width and no-break spaces, TABs), the yuan signs
// ¥ and ￥ and a trailing 元 are ignored; commas between digit groups are thousands separators; one
// optional sign, digits with at most one decimal point; zeros padding the whole part do not count
// toward its digits. Nothing when the text is no amount (an empty cell, letters, two points, an
// exponent, a value past 10^13 yuan).
std::optional<double> read(QStringView text);

}  // namespace BillAmount
