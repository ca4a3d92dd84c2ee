#pragma once

#include <QAbstractTableModel>

#include <optional>

#include "core/budget/BudgetMonth.h"
#include "core/budget/BudgetStore.h"
#include "core/common/TextTable.h"

// The month view of the budget window: one row per category (the 收支类别 list's, then the others
// with records or a budget), then the total budget and the income target. Column 0 holds the
// category hidden (as the record list holds its id), so the list export and the print read
// columns 1 to the last. The budget column is edited in place: an edit is read as the entry grid
// reads amounts and handed on as an amount to store, never stored here.
class BudgetMonthModel : public QAbstractTableModel, public TextTable {
    Q_OBJECT
public:
    enum Column {
        KeyColumn = 0,
        CategoryColumn,
        BudgetColumn,
        SpentColumn,
        LeftColumn,
        ProgressColumn,
        ColumnCount
    };
    // Qt::UserRole on the progress column: the percentage (0 when no budget), may pass 100.
    static constexpr int PercentRole = Qt::UserRole;
    // Qt::UserRole + 1 on any column: true when the row's budget is exceeded.
    static constexpr int ExceededRole = Qt::UserRole + 1;
    // Qt::UserRole + 2: true on the total's and the income target's rows.
    static constexpr int SummaryRole = Qt::UserRole + 2;
    // Qt::UserRole + 3: how far the budget is used (BudgetCrossing::level: 0 below 90 %, 1 from
    // 90 %, 2 exceeded); always 0 on the income target's row, which is reached from below.
    static constexpr int LevelRole = Qt::UserRole + 3;

    explicit BudgetMonthModel(QObject* parent = nullptr);

    void setMonth(const BudgetMonth& month);
    const BudgetMonth& month() const { return m_month; }

    // The row of a category, the total's and the income target's row; -1 when none.
    int rowOf(const QString& category) const;
    int totalRow() const { return int(m_month.lines().size()); }
    int incomeRow() const { return totalRow() + 1; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    int textColumnCount() const override { return ColumnCount; }
    QString columnTitle(int column) const override;
    int textRowCount() const override { return rowCount(); }
    QString cellText(int row, int column) const override;

    static QString refusedText();  // "预算金额无法计算或为负数，请重新输入！"

signals:
    // An edit to store: cents nullopt removes the amount (an emptied cell).
    void amountEdited(BudgetStore::Kind kind, const QString& category, std::optional<qint64> cents);
    // An edit that is not an amount (or negative): nothing to store.
    void amountRefused();

private:
    struct RowValues {
        QString name;
        std::optional<qint64> budget;
        qint64 spent = 0;
        bool monthOwn = false;
        bool income = false;  // an income category of the month
    };
    RowValues values(int row) const;

    BudgetMonth m_month;
};
