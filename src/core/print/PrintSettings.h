#pragma once

#include <QSizeF>

// How a report table is put on paper. Lengths are in tenths of a millimetre.
struct PrintSettings {
    // 0 the printer's default paper (A4 here); 1 A3, 2 A4, 3 A5, 4 B4, 5 B5, 6 四开, 7 十六开,
    // 8 三十二开.
    int paper = 0;
    int orientation = 0;  // 0 portrait, 1 landscape
    int marginLeft = 230;
    int marginTop = 230;
    int marginRight = 230;
    int marginBottom = 230;
    // 0 none; 1 top-left, 2 top-centre, 3 top-right; 4 bottom-left, 5 bottom-centre,
    // 6 bottom-right.
    int pageNumberPosition = 0;
    int rowsPerPage = 0;  // 0: as many as fit
    // A percentage: −1 fits the table to the printable width, −2 shrinks a wider table to it;
    // 0 means 100, 1 to 19 mean 20, at most 1000.
    int scale = 100;
    int firstPageNumber = 1;

    static constexpr int kFitWidth = -1;
    static constexpr int kShrinkToWidth = -2;

    // The paper's size in millimetres in portrait, for a paper index (0 and unknown ones: A4).
    static QSizeF paperSizeMm(int paper);
    // The paper in the chosen orientation, in tenths of a millimetre.
    QSizeF pageSize() const;
    // The page less the margins, in tenths of a millimetre (never negative).
    double printableWidth() const;
    double printableHeight() const;
};
