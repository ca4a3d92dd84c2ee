#pragma once

#include <optional>

#include "core/print/ReportRequest.h"
#include "core/print/ReportTable.h"

// The multi-function print's layout: the report template filled with a list's rows as the
// request asks (title, date line, serial column, printed columns, formula columns, a count or
// statistics row, line style, colour scheme, hairline rules around the table, remark, body font,
// header rows and print settings).
namespace ReportBuilder {

inline const QString kSerialTitle = QStringLiteral("序号");
inline const QString kStatisticsText = QStringLiteral("统 计");

// " 合计共 " + n + " 条记录".
QString countText(int records);

// Nothing when the report template cannot be had.
std::optional<ReportTable> buildReportTable(const ReportSource& source,
                                            const ReportRequest& request);

}  // namespace ReportBuilder
