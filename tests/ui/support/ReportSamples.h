#pragma once

#include <memory>

class ReportTable;

// The report template with n records of three columns (time, 收支类别, 收入) under the title
// "家庭账本收支明细", the column titles in the fourth header row, framed with all inner lines;
// rowsPerPage 0 fills each page, pageNumberPosition 0 prints no page numbers.
std::shared_ptr<ReportTable> sampleReport(int n, int rowsPerPage, int pageNumberPosition);
