#pragma once

#include <QList>
#include <QString>

class IniFile;

// The choices of the free print window as the section "高级表格打印" of print.ini keeps them.
// Typed boxes are kept as the texts the user typed; what a typed number means when the
// table is built is given by the functions at the end, which keep it in a range a user could
// want.
struct FreePrintSettings {
    QString title = QStringLiteral("高级表格自由打印");
    QString titleFont = QStringLiteral("黑体,22");  // face, a comma, size in points
    int paperIndex = 1;                             // 0-based item of the paper list (A4)
    int orientationIndex = 1;                       // 0-based item of the orientation list
    QString rowsPerPage;                            // empty: automatic
    QString rowHeight = QStringLiteral("100");      // tenths of a millimetre
    int lineStyle = 1;                              // 1 to 4
    QString fontSize;                               // empty: the template's size
    QList<bool> columnTicks;                        // one per column of the print source
    bool saveSettings = false;                      // "保存配置"
    bool selectAll = false;                         // "全选"

    static inline const QString kSection = QStringLiteral("高级表格打印");
    static constexpr int kPaperCount = 8;
    static constexpr int kOrientationCount = 2;

    // Reads the section, with the defaults for missing keys. Every one of columnCount columns is
    // ticked unless "打印字段" holds exactly one digit per column, then a column is ticked unless
    // its digit is "0". A paper or orientation index out of its list, and a line style other than
    // 1 to 4, read as the defaults.
    static FreePrintSettings load(const IniFile& file, int columnCount);

    // With saveSettings, writes every key of the section (texts trimmed); otherwise writes only
    // "保存配置" = "假" and leaves the other keys as they are. Nothing is reported when the file
    // cannot be written.
    void save(const IniFile& file) const;

    // What the typed numbers mean. A text is read as a number of digits (a sign, a decimal part,
    // which is dropped, and blanks at either end allowed); a number outside the range is taken to
    // the nearest end of it, so a slip of the keyboard gives neither zero-high rows and invisible
    // text nor a million pages.
    //
    // Row height: 20 to 2000 tenths of a millimetre (2 mm to 20 cm); a text that is no number
    // gives the default 100.
    static constexpr int kMinRowHeight = 20;
    static constexpr int kMaxRowHeight = 2000;
    static constexpr int kDefaultRowHeight = 100;
    static int rowHeightFrom(const QString& text);
    // Data font size: 10 to 500 tenths of a millimetre (1 mm to 5 cm high characters); an empty
    // text, or one that is no number, gives 0: keep the template's size.
    static constexpr int kMinFontSize = 10;
    static constexpr int kMaxFontSize = 500;
    static int fontSizeFrom(const QString& text);
    // Rows per page: 0 (automatic) to 10000; an empty text, or one that is no number, gives 0.
    static constexpr int kMaxRowsPerPage = 10000;
    static int rowsPerPageFrom(const QString& text);
};
