#pragma once

#include <QString>

#include <array>

#include "core/print/ReportRequest.h"

// The choices of the print preview settings that "保存配置" keeps: the file dy.dat of the data
// directory, a plain INI text with the one section "打印预览设置". Typed boxes are kept as typed;
// lists by the 0-based index of their entry; check boxes as "1" or "0"; colours as decimal
// 0x00BBGGRR values. The line style and the totals choice are not kept.
struct ReportConfig {
    QString title;                            // "标题"
    QString remark;                           // "备注"
    int pageNumberPosition = 0;               // "页号位置": 0 无页号 … 6 下右
    int paper = 0;                            // "纸张": 0 默认纸 … 8 三十二开
    QString fontSize = QStringLiteral("30");  // "字体大小", tenths of a millimetre; may be empty
    QString rowsPerPage;                      // "每页行数"; empty: automatic
    bool serialColumn = false;                // "增加序号"
    bool landscape = false;                   // "纸张方向": 0 纵向, 1 横向
    bool defaultColours = true;               // "默认色"
    bool builtInColours = false;              // "自配色" ("自带配色")
    bool rowColours = false;                  // "自定义行"
    bool columnColours = false;               // "自定义列"
    // Title row, odd, even: "行标", "奇行", "偶行" and "列标", "奇列", "偶列".
    std::array<int, 3> rowColourValues = {kTitleRowColour, kWhite, kEvenColour};
    std::array<int, 3> columnColourValues = {kTitleRowColour, kWhite, kEvenColour};

    bool operator==(const ReportConfig&) const = default;

    // The colours the pickers start with: a grey-green title row, white and pale yellow bands.
    static constexpr int kTitleRowColour = ReportRequest::kBuiltInTitle;
    static constexpr int kWhite = 0xFFFFFF;
    static constexpr int kEvenColour = ReportRequest::kBuiltInRows;

    static inline const QString kFileName = QStringLiteral("dy.dat");
    static inline const QString kSection = QStringLiteral("打印预览设置");
    // dy.dat of a data directory given with its trailing "/".
    static QString path(const QString& dataDir) { return dataDir + kFileName; }

    // Puts the kept choices into a request: title, remark, page-number position, paper,
    // orientation, serial column, rows per page, body font size and colours. listFontPoints: the
    // point size of the printed list's font, the body's size when "字体大小" is empty.
    void fillRequest(ReportRequest& request, double listFontPoints) const;

    // "每页行数": the number the text starts with, truncated; 0 (automatic) for an empty text,
    // one that is no number, and a number below 1; at most 10000.
    static int rowsPerPageFrom(const QString& text);
    // "字体大小": the number the text starts with, truncated, at most 1000. An empty text takes
    // the list's font: its point size × 3.3, truncated. A text giving less than 1 takes the
    // list's font too, since a body printed 0 high shows nothing.
    static int fontSizeFrom(const QString& text, double listFontPoints);
    // A size in points as the report's tenths of a millimetre: × 3.3, truncated.
    static int tenthsFromPoints(double points);
};

// What reading dy.dat found.
struct ReportConfigLoad {
    enum class Status {
        Missing,     // no dy.dat: the defaults
        Loaded,      // the kept choices (defaults for keys that are missing or out of range)
        Unreadable,  // dy.dat is there but cannot be opened: the defaults
    };
    Status status = Status::Missing;
    ReportConfig config;
};

// Reads dy.dat of the data directory (given with its trailing "/").
ReportConfigLoad loadReportConfig(const QString& dataDir);

// keep ("保存配置" ticked): writes every kept choice to dy.dat, creating it when missing; line
// breaks of the title and remark are written as blanks (a key holds one line). Not keep: deletes
// dy.dat. True when the file holds the choices, or is gone.
bool saveReportConfig(const QString& dataDir, const ReportConfig& config, bool keep);
