#pragma once

#include <QString>
#include <QStringView>

// A sum of amounts without the rounding of binary floating point: each amount is taken as the
// decimal the list shows (its 13 significant digits) and added as a whole number of
// 10^-10 units, so 0.1 + 0.2 is 0.3 and three times 3000000000.9 is 9000000002.7. Amounts too
// large for that (from 10^18) make the sum fall back to floating point.
class ExactAmountSum {
public:
    // Adds the number at the start of the text (a text without one adds 0).
    void add(QStringView text);

    // The sum in the record list's amount format.
    QString text() const;

private:
    __extension__ using Units = __int128;
    static constexpr int kDecimals = 10;

    Units m_units = 0;
    double m_approximate = 0;
    bool m_exact = true;
};
