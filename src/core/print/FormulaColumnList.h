#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A formula column of the printed report: its title and its formula (see evaluateFormula).
struct FormulaColumn {
    QString name;
    QString formula;
    bool operator==(const FormulaColumn&) const = default;
};

// The formula columns of one print: added by the formula window, shown by name in the order they
// were added (names may repeat), removed by their places in that list. They live as long as the
// print settings that hold them.
class FormulaColumnList {
public:
    void add(const FormulaColumn& column) { m_columns.append(column); }
    // Removes the columns at these places of the list (places out of range are ignored).
    void removeAt(QList<int> places);
    void clear() { m_columns.clear(); }

    const QList<FormulaColumn>& columns() const { return m_columns; }
    QStringList names() const;
    bool isEmpty() const { return m_columns.isEmpty(); }

private:
    QList<FormulaColumn> m_columns;
};
