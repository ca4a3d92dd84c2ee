#pragma once

#include <memory>

class ReportTable;

// The report template with n records of three columns (time, 收支类别, 收入) under the title
// "家庭账本收支明细", the column titles in the fourth header row, framed with all inner lines;
// rowsPerPage 0 fills each page, pageNumberPosition 0 prints no page numbers.
std::shared_ptr<ReportTable> sampleReport(int n, int rowsPerPage, int pageNumberPosition);

struct PrintSource;
struct ReportSource;

// A household's December 2026 as the record list shows it: 62 records with time, 收支类别, 收入,
// 支出, 收支账户, 经手人 and 备注 (some remarks long), amounts with cents, the last record at
// "2026-12-31 20:00:00". As the free print's source (no id column) and as the multi-function
// print's (the hidden id column first, the list's widths and alignments).
PrintSource sampleMonthForFreePrint();
ReportSource sampleMonthForReport();
