#pragma once

#include <QList>
#include <QString>

// Formula columns of the printed report: a column whose cells are computed, row by row, from
// other printed columns of the same row. A formula is plain arithmetic text with "+", "-", "*",
// "/", "^", parentheses, the names pi and e (any letter case) and column references written as
// "[" + column title + "]".

// One printed column of a row: its title and the text of its cell.
struct FormulaCell {
    QString title;
    QString text;
};

// Evaluates a formula for one row whose printed columns are given in order, left to right:
//  1. every "[title]" of a printed column (letters compared without regard to case) becomes the
//     column's cell text, the first column first; the cell texts themselves are not searched for
//     references;
//  2. every "pi" (any case) becomes 3.14159265359, then every "e" (any case) 2.718281828459,
//     cell texts included;
//  3. while the text holds a "(" and a ")", the last "(" and the first ")" after it enclose a
//     group that is evaluated flat and replaced, brackets included, by its value's text (so
//     "12(52+13)" becomes "1265"); a last "(" without a ")" after it gives 0;
//  4. the rest is evaluated flat: split at "+" into terms, each at "-" into parts (first minus
//     the others), each at "*" into factors, each at "/" into pieces (first divided by the
//     others; a divisor within 1e-7 of zero gives 0 for the whole formula); a piece with one "^"
//     is a power, with more than one gives 0 for the whole formula; any other piece is the number
//     at its start (0 when there is none).
// Every value is kept as its text of at most 13 significant digits in plain decimal form and read
// back before it is used further, so "-" and "+" inside a replaced group's value always split as
// the signs they are. Every failure gives 0. The result is the last value read back (finite).
double evaluateFormula(const QString& formula, const QList<FormulaCell>& row);
