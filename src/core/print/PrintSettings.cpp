/*
 * Derives the usable page area in tenths of a millimetre: the paper index gives a portrait size in
 * millimetres, pageSize scales and turns it, and the printable sizes take off the margins.
 */
#include "core/print/PrintSettings.h"

#include <algorithm>

QSizeF PrintSettings::paperSizeMm(int paper) {
    switch (paper) {
        case 1:
            return {297, 420};  // A3
        case 3:
            return {148, 210};  // A5
        case 4:
            return {250, 354};  // B4
        case 5:
            return {182, 257};  // B5
        case 6:
            return {215, 275};  // 四开
        case 7:
            return {146, 215};  // 十六开
        case 8:
            return {97, 151};  // 三十二开
        default:
            return {210, 297};  // A4, also for the printer's default paper
    }
}

QSizeF PrintSettings::pageSize() const {
    const QSizeF mm = paperSizeMm(paper);
    const QSizeF tenths(mm.width() * 10, mm.height() * 10);
    return orientation == 1 ? tenths.transposed() : tenths;
}

double PrintSettings::printableWidth() const {
    // For landscape A4 with margins of 230 this is 2970 − 460 = 2510; margins wider than the page
    // give 0.
    return std::max(0.0, pageSize().width() - marginLeft - marginRight);
}

double PrintSettings::printableHeight() const {
    return std::max(0.0, pageSize().height() - marginTop - marginBottom);
}
