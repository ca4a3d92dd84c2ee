/*
 * Keeps the ticks behind a print settings window: one flag per column, a list of names that can be
 * summed, and at most one colour choice. setColumns starts the column state and gives m_titles and
 * m_ticked the same length, which the index checks elsewhere count on. Column ticks and formula
 * changes then edit the sum list by title, and requestProblem reads both to tell whether a report
 * can be asked for.
 */
#include "core/print/PrintSettingsRules.h"

#include <algorithm>

#include "core/print/ReportConfig.h"

void PrintSettingsRules::setColumns(const QStringList& titles) {
    m_titles = titles;
    m_ticked = QList<bool>(titles.size(), true);
    m_sums.clear();
    for (const QString& title : titles) {
        m_sums.append({title, false});
    }
}

void PrintSettingsRules::openEmpty() {
    setColumns({});
    m_openedEmpty = true;
}

// Unticking drops the sum entry together with its own tick, and ticking again adds a fresh one at
// the end: with A, B, C, unticking and re-ticking A gives B, C, A. An index outside the titles
// changes nothing.
void PrintSettingsRules::setColumnTicked(int column, bool ticked) {
    if (column < 0 || column >= m_titles.size()) {
        return;
    }
    m_ticked[column] = ticked;
    const QString& title = m_titles.at(column);
    if (!ticked) {
        removeSums(title);
        return;
    }
    const bool listed = std::any_of(m_sums.begin(), m_sums.end(), [&title](const SumEntry& entry) {
        return entry.title == title;
    });
    if (!listed) {
        m_sums.append({title, false});
    }
}

bool PrintSettingsRules::isColumnTicked(int column) const {
    return column >= 0 && column < m_ticked.size() && m_ticked.at(column);
}

QList<int> PrintSettingsRules::tickedColumns() const {
    QList<int> columns;
    for (int column = 0; column < m_ticked.size(); ++column) {
        if (m_ticked.at(column)) {
            columns.append(column);
        }
    }
    return columns;
}

QStringList PrintSettingsRules::tickedColumnTitles() const {
    QStringList titles;
    for (const int column : tickedColumns()) {
        titles.append(m_titles.at(column));
    }
    return titles;
}

// The row is a position in the current sum list; positions shift when entries are removed, so a
// row must not be kept across such a change.
void PrintSettingsRules::setSumTicked(int row, bool ticked) {
    if (row >= 0 && row < m_sums.size()) {
        m_sums[row].ticked = ticked;
    }
}

QStringList PrintSettingsRules::tickedSumTitles() const {
    QStringList titles;
    for (const SumEntry& entry : m_sums) {
        if (entry.ticked) {
            titles.append(entry.title);
        }
    }
    return titles;
}

void PrintSettingsRules::refillSumList(const QStringList& formulaNames) {
    m_sums.clear();
    for (const QString& title : tickedColumnTitles() + formulaNames) {
        m_sums.append({title, false});
    }
}

void PrintSettingsRules::formulaAdded(const QString& name) {
    m_sums.append({name, false});
}

void PrintSettingsRules::formulaDeleted(const QString& name) {
    removeSums(name);
}

void PrintSettingsRules::removeSums(const QString& title) {
    m_sums.removeIf([&title](const SumEntry& entry) { return entry.title == title; });
}

// Unticking a choice that is not the current one changes nothing. showConfigColours relies on
// this: its false flags would otherwise clear a choice set just before.
void PrintSettingsRules::setColourTicked(ColourChoice choice, bool ticked) {
    if (ticked) {
        m_colour = choice;
    } else if (m_colour == choice) {
        m_colour.reset();
    }
}

// Later calls win: with defaultColours and rowColours both true, Default is set first and Rows
// then replaces it.
void PrintSettingsRules::showConfigColours(const ReportConfig& config) {
    setColourTicked(ColourChoice::Default, config.defaultColours);
    setColourTicked(ColourChoice::BuiltIn, config.builtInColours);
    setColourTicked(ColourChoice::Rows, config.rowColours);
    if (!config.rowColours) {
        setColourTicked(ColourChoice::Columns, config.columnColours);
    }
}

QString PrintSettingsRules::requestProblem(ReportRequest::Totals totals) const {
    if (tickedColumns().isEmpty()) {
        return kNoColumnText;
    }
    if (totals == ReportRequest::Totals::Statistics && tickedSumTitles().isEmpty()) {
        return kNoSumColumnText;
    }
    return QString();
}

QString PrintSettingsRules::dateLine(const QDate& date) {
    return kDatePrefix +
           QStringLiteral("%1年%2月%3日").arg(date.year()).arg(date.month()).arg(date.day());
}
