/*
 * Shows one BudgetMonth as a table, with its category lines first and two summary rows after them.
 * values brings each kind of row into one common form, from which cellText and data derive texts,
 * percentages and levels, so the view and the TextTable readers get the same content. Edits travel
 * the other way: setData parses the text and only emits a signal. The table changes when setMonth
 * hands in a new month.
 */
#include "core/budget/BudgetMonthModel.h"

#include "core/budget/BudgetCrossing.h"
#include "core/text/TextFormats.h"

namespace {

QString yuan(qint64 cents) {
    return formattedAmount(double(cents) / 100);
}

}  // namespace

BudgetMonthModel::BudgetMonthModel(QObject* parent) : QAbstractTableModel(parent) {}

void BudgetMonthModel::setMonth(const BudgetMonth& month) {
    // The number of rows depends on the month, so the swap must sit inside a model reset. Indexes
    // taken before it are invalid afterwards; rowOf finds a category's row again.
    beginResetModel();
    m_month = month;
    endResetModel();
}

int BudgetMonthModel::rowOf(const QString& category) const {
    const QList<BudgetMonth::Line>& lines = m_month.lines();
    for (int row = 0; row < lines.size(); ++row) {
        if (lines.at(row).category == category) {
            return row;
        }
    }
    return -1;
}

int BudgetMonthModel::rowCount(const QModelIndex& parent) const {
    // The two extra rows are the total and the income target: 5 categories give 7 rows, with
    // totalRow 5 and incomeRow 6. A valid parent has no children, as the table is flat.
    return parent.isValid() ? 0 : int(m_month.lines().size()) + 2;
}

int BudgetMonthModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

// The row must lie within rowCount; both callers check this first. The summary rows are handled
// before the lookup, since m_month.lines() has no entry for them.
BudgetMonthModel::RowValues BudgetMonthModel::values(int row) const {
    const BudgetStore::MonthPlan& plan = m_month.plan();
    if (row == totalRow()) {
        return {QStringLiteral("总预算"), plan.total, m_month.expenseSpent(), false, false};
    }
    if (row == incomeRow()) {
        // The month's income goes into spent as a positive amount. The income flag stays false,
        // because cellText would otherwise negate it and add the prefix of an income category.
        return {QStringLiteral("收入目标"), plan.incomeTarget, m_month.income(), false, false};
    }
    const BudgetMonth::Line& line = m_month.lines().at(row);
    return {line.category, line.budget, line.spent, line.monthOwn, !line.expense};
}

QString BudgetMonthModel::cellText(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= ColumnCount) {
        return {};
    }
    const RowValues v = values(row);
    switch (column) {
        case KeyColumn:
        case CategoryColumn:
            return v.name;
        case BudgetColumn:
            return v.budget ? yuan(*v.budget) : QString();
        case SpentColumn:
            // An income category (工资) shows what it brought in, not a negative spending.
            if (v.income) {
                // A category with spent at -800000 cents shows 8000 yuan here.
                return QStringLiteral("收入 ") + yuan(-v.spent);
            }
            return yuan(v.spent);
        case LeftColumn:
            // Goes negative once the budget is exceeded: 1500 yuan less 1600 spent leaves -100. On
            // the income target's row it is the income still missing.
            return v.budget ? yuan(*v.budget - v.spent) : QString();
        case ProgressColumn:
            if (!v.budget) {
                return {};
            }
            // percentOf gives 0 for a budget of 0 even when money was spent, so that case gets a
            // word instead of a percentage.
            return *v.budget > 0 ? QString::number(BudgetCrossing::percentOf(v.spent, *v.budget)) +
                                       QStringLiteral("%")
                                 : (v.spent > 0 ? QStringLiteral("超支") : QStringLiteral("0%"));
        default:
            return {};
    }
}

QVariant BudgetMonthModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const RowValues v = values(index.row());
    const bool income = index.row() == incomeRow();
    // The income target is reached from below: what is "exceeded" is a shortfall only.
    const bool exceeded = v.budget && !income && v.spent > *v.budget;
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return cellText(index.row(), index.column());
        case PercentRole:
            // A budget of 0 with spending also gives 0 here; ExceededRole and LevelRole are what
            // mark such a row as exceeded.
            return v.budget ? BudgetCrossing::percentOf(v.spent, *v.budget) : 0;
        case ExceededRole:
            return exceeded;
        case Qt::TextAlignmentRole:
            // Relies on the order of the Column enum: the columns from BudgetColumn on hold
            // figures, those before it names.
            return index.column() >= BudgetColumn ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                  : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        case SummaryRole:
            return index.row() >= totalRow();
        case LevelRole:
            return v.budget && !income ? BudgetCrossing::level(v.spent, *v.budget) : 0;
        case Qt::ToolTipRole:
            if (index.column() == BudgetColumn) {
                if (income) {
                    return QStringLiteral("本月收入的目标；已用一栏为本月收入，剩余一栏为还差多少");
                }
                return v.monthOwn ? QStringLiteral("本月单独设置的预算")
                                  : QStringLiteral("每月预算（双击修改，可输入算式）");
            }
            return {};
        default:
            return {};
    }
}

QVariant BudgetMonthModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        return columnTitle(section);
    }
    // Row headers and the other roles get the base class's answers, which number the rows from 1.
    return QAbstractTableModel::headerData(section, orientation, role);
}

QString BudgetMonthModel::columnTitle(int column) const {
    switch (column) {
        case KeyColumn:
            return QStringLiteral("类别");
        case CategoryColumn:
            return QStringLiteral("收支类别");
        case BudgetColumn:
            return QStringLiteral("本月预算");
        case SpentColumn:
            return QStringLiteral("已用");
        case LeftColumn:
            return QStringLiteral("剩余");
        case ProgressColumn:
            return QStringLiteral("进度");
        default:
            return {};
    }
}

Qt::ItemFlags BudgetMonthModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == BudgetColumn) {
        // This includes both summary rows, whose edits setData reports as Total and IncomeTarget.
        flags |= Qt::ItemIsEditable;
    }
    return flags;
}

bool BudgetMonthModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.column() != BudgetColumn ||
        index.row() >= rowCount()) {
        return false;
    }
    const QString text = value.toString();
    // Compared with the text the cell shows, so closing an untouched editor emits nothing. An
    // empty cell left empty also ends here and does not ask for a removal.
    if (text == cellText(index.row(), BudgetColumn)) {
        return false;  // left as it was
    }
    bool blank = false;
    const std::optional<qint64> cents = BudgetStore::centsFromText(text, &blank);
    // No amount with blank set means the cell was emptied, which goes on as a removal. No amount
    // without blank is text that cannot be used.
    if (!cents && !blank) {
        emit amountRefused();
        return false;
    }
    const int row = index.row();
    if (row == totalRow()) {
        emit amountEdited(BudgetStore::Kind::Total, QString(), cents);
    } else if (row == incomeRow()) {
        emit amountEdited(BudgetStore::Kind::IncomeTarget, QString(), cents);
    } else {
        emit amountEdited(BudgetStore::Kind::Category, m_month.lines().at(row).category, cents);
    }
    // True means the edit was handed on. m_month is unchanged by this method and dataChanged is
    // not emitted, so the new amount appears only after a setMonth that contains it.
    return true;
}

// One text covers both causes, because amountRefused carries no reason.
QString BudgetMonthModel::refusedText() {
    return QStringLiteral("预算金额无法计算或为负数，请重新输入！");
}
