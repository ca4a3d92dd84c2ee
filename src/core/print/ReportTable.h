#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "core/print/PrintSettings.h"

// A printable grid: rows and columns of formatted cells with row heights and column widths,
// merged ranges, cell borders and background colours, header rows that repeat on every page, and
// the print settings. Rows and columns are numbered from 1 in every operation; lengths (row
// heights, column widths, font sizes as character heights) are in tenths of a millimetre.
//
// Formats and borders are kept as the ranges they were set over, not per cell, so a table of a
// hundred thousand rows holds little more than its texts. A cell's format is that of the last
// range set over it; a merged range shows its top-left cell's text and format.
class ReportTable {
public:
    // A rectangle of cells: first row and column, and how many of each.
    struct Range {
        int row = 1;
        int column = 1;
        int rows = 1;
        int columns = 1;
        int lastRow() const { return row + rows - 1; }
        int lastColumn() const { return column + columns - 1; }
        bool contains(int r, int c) const {
            return r >= row && r <= lastRow() && c >= column && c <= lastColumn();
        }
        bool operator==(const Range&) const = default;
    };

    // Alignment codes: 1 top-left … 9 bottom-right, row by row (5 is middle-centre).
    enum Alignment {
        TopLeft = 1,
        MiddleLeft = 4,
        MiddleCentre = 5,
        MiddleRight = 6,
        BottomRight = 9
    };
    // Font attribute bits.
    enum FontBits { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };
    // Edge bits of a range for adding and removing lines.
    enum Edges {
        LeftEdge = 1,
        TopEdge = 2,
        RightEdge = 4,
        BottomEdge = 8,
        InnerHorizontal = 16,
        InnerVertical = 32,
        Frame = 1 + 2 + 4 + 8,
        AllLines = 1 + 2 + 4 + 8 + 16 + 32,
    };

    // A colour as 0xRRGGBB; 0 is black.
    using Rgb = quint32;
    static constexpr Rgb rgb(int red, int green, int blue) {
        return (static_cast<Rgb>(red & 0xff) << 16) | (static_cast<Rgb>(green & 0xff) << 8) |
               static_cast<Rgb>(blue & 0xff);
    }

    static inline const QString kDefaultFace = QStringLiteral("宋体");
    static constexpr int kDefaultFontSize = 40;
    static constexpr int kDefaultRowHeight = 59;
    static constexpr int kDefaultColumnWidth = 312;

    // The two starting tables.
    enum class Template { FreePrint, Report };
    // Replaces the table by a template (settings back to their defaults). False when the template
    // cannot be had (never for the built-in two).
    bool loadTemplate(Template which);

    int rowCount() const { return static_cast<int>(m_rowHeights.size()); }
    int columnCount() const { return static_cast<int>(m_columnWidths.size()); }

    void appendRows(int count);
    void insertRows(int before, int count);
    void insertColumns(int before, int count);

    void setText(int row, int column, const QString& text);
    QString text(int row, int column) const;

    void mergeCells(const Range& range);
    // The merged range that holds the cell; nullopt when the cell is not merged.
    std::optional<Range> mergedRange(int row, int column) const;
    const QList<Range>& mergedRanges() const { return m_merges; }

    void setFontName(const Range& range, const QString& face);
    void setFontSize(const Range& range, int size);
    void setFontAttributes(const Range& range, int bits);
    void setTextColor(const Range& range, Rgb colour);
    void setBackColor(const Range& range, Rgb colour);
    void setAlignment(const Range& range, int code);

    // The format a cell shows.
    struct CellFormat {
        QString face = kDefaultFace;
        int size = kDefaultFontSize;
        int attributes = 0;
        Rgb textColour = 0;
        std::optional<Rgb> backColour;  // none: not painted
        int alignment = TopLeft;
    };
    CellFormat format(int row, int column) const;
    int fontSize(int row, int column) const { return format(row, column).size; }

    void setRowHeight(int row, int count, int height);
    void setColumnWidth(int column, int count, int width);
    int rowHeight(int row) const;
    int columnWidth(int column) const;
    // The sum of every column's width.
    long long totalWidth() const;

    // Lines over a range (edges as Edges bits; 0 means a frame). Later calls win over earlier
    // ones where they touch the same line.
    void addLines(const Range& range, int edges = 0);
    void removeLines(const Range& range, int edges);
    // Whether the vertical line left of column `boundary` (columnCount()+1: the right edge) is
    // drawn in a row, and the horizontal line above row `boundary` in a column.
    bool verticalLine(int row, int boundary) const;
    bool horizontalLine(int boundary, int column) const;

    void setHeaderRowCount(int count);
    int headerRowCount() const { return m_headerRows; }

    // The title a file of the table carries (a PDF's Title); empty: none.
    void setDocumentTitle(const QString& title) { m_documentTitle = title; }
    const QString& documentTitle() const { return m_documentTitle; }

    const PrintSettings& printSettings() const { return m_settings; }
    void setPrintSettings(const PrintSettings& settings) { m_settings = settings; }
    double printableWidth() const { return m_settings.printableWidth(); }

private:
    enum class Field { Face, Size, Attributes, TextColour, BackColour, Alignment };
    struct FormatRun {
        Range range;
        Field field;
        QString face;
        int number = 0;
        Rgb colour = 0;
    };
    struct LineRun {
        Range range;
        int edges;
        bool add;
    };

    void addFormat(FormatRun run);
    // Moves every range for rows (or columns) inserted before `before`: ranges after move on,
    // merges across grow, format and line ranges across are split, so the new cells have the
    // defaults.
    void shiftForInsert(bool rows, int before, int count);

    std::vector<int> m_rowHeights;
    std::vector<int> m_columnWidths;
    // Each row's cell texts, one string with the end of each cell; a row with no text holds
    // nothing.
    struct RowTexts {
        QString text;
        std::vector<int> ends;
    };
    std::vector<RowTexts> m_texts;
    QList<Range> m_merges;
    std::vector<FormatRun> m_formats;
    std::vector<LineRun> m_lines;
    int m_headerRows = 0;
    PrintSettings m_settings;
    QString m_documentTitle;
};
