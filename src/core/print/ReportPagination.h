#pragma once

#include <vector>

class ReportTable;

// How a report table falls onto pages: the scale it is printed at and the body rows of each
// page (the header rows print at the top of every page). Lengths in tenths of a millimetre.
struct ReportPagination {
    struct Page {
        int firstBodyRow = 0;  // table rows; a page without body rows has first > last
        int lastBodyRow = -1;
        int number = 1;  // the number printed on it
    };

    // The factor the table is drawn at: 1.0 is 100 %.
    double scale = 1.0;
    std::vector<Page> pages;

    // The scale of the settings: −1 fits the table to the printable width, −2 shrinks it to the
    // width only when it is wider; 0 is 100 %, 1 to 19 are 20 %, more than 1000 is 1000 %.
    static double scaleOf(const ReportTable& table);

    // Body rows fill pages in order. With rows per page N > 0 a page takes N body rows whatever
    // their height. Otherwise rows go onto a page while their heights fit in the printable
    // height (at the scale) less the header rows; rows joined by a vertical merge stay on one
    // page, and a page always takes at least one row (or merged block), so header rows taller
    // than the page, or a row taller than the page, still move on to the end.
    static ReportPagination paginate(const ReportTable& table);
};
