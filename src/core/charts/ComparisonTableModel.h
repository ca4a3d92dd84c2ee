#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/charts/ComparisonAggregation.h"
#include "core/common/TextTable.h"

// The value table of the comparison chart: one row per category (as the filter gives them), the
// column "类别" of row names, one column per period bucket with the net amount of the row's
// records in it, and, once the totals are in, a blank column and "合计". Cells show numbers as
// amount texts; a cell without records is empty. The window shows it in a table view and the
// export reads it through the model.
class ComparisonTableModel : public QAbstractTableModel, public TextTable {
    Q_OBJECT
public:
    enum class ColumnKind { Name, Bucket, Blank, Total };

    // Widths of the columns that are not buckets (buckets take their period's width).
    static constexpr int kNameWidth = 200;
    static constexpr int kBlankWidth = 5;
    static constexpr int kTotalWidth = 70;

    static inline const QString kNameTitle = QStringLiteral("类别");
    static inline const QString kTotalTitle = QStringLiteral("合计");

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The shown texts, as data() and headerData() give them.
    int textColumnCount() const override { return columnCount(); }
    QString columnTitle(int column) const override;
    int textRowCount() const override { return rowCount(); }
    QString cellText(int row, int column) const override;

    // The rows of a new drawing, every cell empty; the columns stay until the drawing's buckets
    // arrive.
    void setRows(const QStringList& names);
    // A drawing's buckets and cells (rows × buckets): the columns become the name column and
    // one per bucket; the totals columns go until setTotals.
    void setBuckets(const QStringList& titles, int bucketWidth,
                    const QList<QList<std::optional<double>>>& cells);
    // Adds the blank column and "合计", and writes the totals (see ComparisonAggregation::totals).
    void setTotals(const ComparisonAggregation::Totals& totals);

    QStringList rowNames() const { return m_rows; }
    int bucketCount() const { return static_cast<int>(m_titles.size()); }
    bool hasTotals() const { return m_hasTotals; }
    QList<QList<std::optional<double>>> cells() const { return m_cells; }
    ColumnKind columnKind(int column) const;
    // Bucket columns are centred, "合计" right-aligned, the names left-aligned.
    Qt::Alignment alignment(int column) const;
    // The width a column is shown with.
    int columnWidth(int column) const;
    // The value of the table's last row in a column; nullopt for an empty cell.
    std::optional<double> lastRowValue(int column) const;

private:
    std::optional<double> value(int row, int column) const;

    QStringList m_rows;
    QStringList m_titles;
    int m_bucketWidth = 0;
    QList<QList<std::optional<double>>> m_cells;  // rows × buckets
    bool m_hasTotals = false;
    QList<std::optional<double>> m_rowTotals;     // by row; missing rows have none
    QList<std::optional<double>> m_columnTotals;  // buckets, blank, 合计
    int m_totalsRow = -1;
};
