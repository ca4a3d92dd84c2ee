/*
 * These tests check the rules behind the print settings window without opening one. A
 * PrintSettingsRules object is given columns, ticks, formula columns or kept colours, and its
 * state is compared after each change. Ticks on columns decide which titles the sum list offers,
 * and the ticks in both lists decide whether a print request is refused and with which message.
 * The step tables run on one object, so each expected state builds on all the steps before it.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QStringList>

#include "core/print/PrintSettingsRules.h"
#include "core/print/ReportConfig.h"

namespace {

using Choice = PrintSettingsRules::ColourChoice;
using Totals = ReportRequest::Totals;

// The sum list as "title+" (ticked) or "title-", joined by spaces.
QString sums(const PrintSettingsRules& rules) {
    // An empty sum list gives an empty text. The order of the titles is part of the comparison,
    // since steps below differ only in where a title stands.
    QStringList entries;
    for (const PrintSettingsRules::SumEntry& entry : rules.sumList()) {
        entries << entry.title + (entry.ticked ? u'+' : u'-');
    }
    return entries.join(u' ');
}

// Gives -1 for a title that is not in the list. The step table passes the result straight on to
// setSumTicked, so its TickSum steps name titles that are listed at that moment.
int sumRow(const PrintSettingsRules& rules, const QString& title) {
    for (int row = 0; row < rules.sumList().size(); ++row) {
        if (rules.sumList().at(row).title == title) {
            return row;
        }
    }
    return -1;
}

// All five columns start ticked for printing, and each has an entry in the sum list that is not
// ticked.
PrintSettingsRules withColumns() {
    PrintSettingsRules rules;
    rules.setColumns({"id", "时间", "收入", "支出", "备注"});
    return rules;
}

}  // namespace

// The sum list follows the column ticks (a ticked column joins its end once, an unticked one
// leaves it), formula columns join and leave it, and "打印统计" refills it.
TEST(PrintSettingsRules, SumListFollowsTicksAndFormulaColumns) {
    enum class Step { Untick, Tick, TickSum, Formula, DeleteFormula, Refill };
    const struct {
        Step step;
        const char* name;
        const char* expected;
    } steps[] = {
        {Step::Untick, "id", "时间- 收入- 支出- 备注-"},
        {Step::Untick, "收入", "时间- 支出- 备注-"},
        {Step::TickSum, "支出", "时间- 支出+ 备注-"},
        {Step::Tick, "收入", "时间- 支出+ 备注- 收入-"},
        {Step::Tick, "收入", "时间- 支出+ 备注- 收入-"},  // ticked again: still once
        {Step::Formula, "结余", "时间- 支出+ 备注- 收入- 结余-"},
        {Step::Refill, "", "时间- 收入- 支出- 备注- 结余-"},
        {Step::TickSum, "结余", "时间- 收入- 支出- 备注- 结余+"},
        {Step::DeleteFormula, "结余", "时间- 收入- 支出- 备注-"},
        {Step::Untick, "备注", "时间- 收入- 支出-"},
    };
    PrintSettingsRules rules = withColumns();
    EXPECT_EQ(sums(rules), QStringLiteral("id- 时间- 收入- 支出- 备注-"));
    // The test keeps the formula names itself because refillSumList takes them as an argument.
    // Adding and deleting must change this list along with the rules, or a later refill would
    // bring back a deleted formula.
    QStringList formulas;
    for (const auto& s : steps) {
        const QString name = QString::fromUtf8(s.name);
        switch (s.step) {
            case Step::Untick:
            case Step::Tick:
                // columnTitles still holds the titles of unticked columns, so "收入" is found at
                // index 2 again when it is ticked once more.
                rules.setColumnTicked(int(rules.columnTitles().indexOf(name)),
                                      s.step == Step::Tick);
                break;
            case Step::TickSum:
                rules.setSumTicked(sumRow(rules, name), true);
                break;
            case Step::Formula:
                formulas << name;
                rules.formulaAdded(name);
                break;
            case Step::DeleteFormula:
                formulas.removeAll(name);
                rules.formulaDeleted(name);
                break;
            case Step::Refill:
                // A refill restores the column order and drops the sum ticks: "支出+" becomes "支出-"
                // and "收入" moves back before it. "id" stays out because its column is unticked,
                // and the formulas follow the columns.
                rules.refillSumList(formulas);
                break;
        }
        EXPECT_EQ(sums(rules), QString::fromUtf8(s.expected)) << s.name;
    }
    // These are positions among all five columns: "id" at 0 and "备注" at 4 are unticked. "收入" keeps
    // its place here, although ticking it again had put it at the end of the sum list.
    EXPECT_EQ(rules.tickedColumns(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(rules.tickedColumnTitles(), (QStringList{"时间", "收入", "支出"}));
}

// Ticking one colour choice unticks the others; the pickers are on only for the ticked custom
// rows or columns.
TEST(PrintSettingsRules, ColourChoicesExcludeEachOther) {
    // Writes four marks for default, built-in, rows and columns, then a space and the two pickers.
    // "..x. r." means that rows is ticked and only the row pickers are on.
    const auto state = [](const PrintSettingsRules& rules) {
        QString text;
        for (const Choice choice :
             {Choice::Default, Choice::BuiltIn, Choice::Rows, Choice::Columns}) {
            text += rules.isColourTicked(choice) ? u'x' : u'.';
        }
        text += u' ';
        text += rules.rowPickersEnabled() ? u'r' : u'.';
        text += rules.columnPickersEnabled() ? u'c' : u'.';
        return text;
    };
    // Unticking a choice that is not ticked changes nothing, as with Columns while Rows is on.
    // Unticking the ticked one leaves none, so having no choice at all is a valid state.
    const struct {
        Choice choice;
        bool ticked;
        const char* expected;
    } steps[] = {
        {Choice::Default, true, "x... .."}, {Choice::Rows, true, "..x. r."},
        {Choice::Columns, true, "...x .c"}, {Choice::BuiltIn, true, ".x.. .."},
        {Choice::Rows, true, "..x. r."},    {Choice::Columns, false, "..x. r."},
        {Choice::Rows, false, ".... .."},   {Choice::Columns, true, "...x .c"},
        {Choice::Default, true, "x... .."}, {Choice::Default, false, ".... .."},
    };
    PrintSettingsRules rules;
    EXPECT_EQ(state(rules), QStringLiteral(".... .."));
    for (const auto& s : steps) {
        rules.setColourTicked(s.choice, s.ticked);
        EXPECT_EQ(state(rules), QString::fromLatin1(s.expected))
            << int(s.choice) << " " << s.ticked;
    }
}

// Kept choices come back; kept row and column colours both ticked give the row colours.
TEST(PrintSettingsRules, KeptColourChoicesLetRowsWin) {
    const struct {
        bool defaults, builtIn, rows, columns;
        std::optional<Choice> shown;
    } cases[] = {
        {true, false, false, false, Choice::Default}, {false, true, false, false, Choice::BuiltIn},
        {false, false, true, false, Choice::Rows},    {false, false, false, true, Choice::Columns},
        {false, false, true, true, Choice::Rows},     {true, false, false, true, Choice::Columns},
        {false, false, false, false, std::nullopt},
    };
    for (const auto& c : cases) {
        // Each kept setting is shown over a choice already made, which it must replace. With
        // nothing kept, the earlier tick has to go as well.
        for (const Choice before : {Choice::Default, Choice::Rows, Choice::Columns}) {
            PrintSettingsRules rules;
            rules.setColourTicked(before, true);
            ReportConfig config;
            config.defaultColours = c.defaults;
            config.builtInColours = c.builtIn;
            config.rowColours = c.rows;
            config.columnColours = c.columns;
            rules.showConfigColours(config);
            for (const Choice choice :
                 {Choice::Default, Choice::BuiltIn, Choice::Rows, Choice::Columns}) {
                // An empty optional equals no choice, so the last case expects all four to be
                // unticked.
                EXPECT_EQ(rules.isColourTicked(choice), c.shown == choice)
                    << c.defaults << c.builtIn << c.rows << c.columns << " " << int(choice);
            }
        }
    }
}

TEST(PrintSettingsRules, RequestProblems) {
    // The column check comes before the sum check: the last case lacks both and gets the message
    // about columns. Ticked sums are required only for Totals::Statistics.
    const struct {
        bool anyColumn;
        Totals totals;
        bool anySum;
        QString problem;
    } cases[] = {
        {true, Totals::None, false, QString()},
        {true, Totals::Count, false, QString()},
        {true, Totals::Statistics, true, QString()},
        {true, Totals::Statistics, false, QStringLiteral("没有选择要进行统计的列！")},
        {false, Totals::None, false, QStringLiteral("没有选择要进行打印的列！")},
        {false, Totals::Statistics, false, QStringLiteral("没有选择要进行打印的列！")},
    };
    for (const auto& c : cases) {
        PrintSettingsRules rules = withColumns();
        if (!c.anyColumn) {
            for (int column = 0; column < rules.columnTitles().size(); ++column) {
                rules.setColumnTicked(column, false);
            }
        }
        // The formula gives the sum list an entry even when every column is unticked. It also
        // stands last, so the tick below falls on "结余", and a ticked formula alone is enough for
        // statistics.
        rules.refillSumList({QStringLiteral("结余")});
        if (c.anySum) {
            rules.setSumTicked(int(rules.sumList().size()) - 1, true);
        }
        EXPECT_EQ(rules.requestProblem(c.totals), c.problem)
            << c.anyColumn << int(c.totals) << c.anySum;
    }
}

// Opened while a preview was open: nothing to tick, and the kept settings are left alone.
TEST(PrintSettingsRules, OpenedEmptyLeavesTheKeptSettings) {
    // Starts with columns filled in, so the empty lists below show that openEmpty clears them.
    PrintSettingsRules rules = withColumns();
    EXPECT_TRUE(rules.touchesKeptSettings());
    rules.openEmpty();
    EXPECT_TRUE(rules.openedEmpty());
    EXPECT_FALSE(rules.touchesKeptSettings());
    EXPECT_TRUE(rules.columnTitles().isEmpty());
    EXPECT_TRUE(rules.sumList().isEmpty());
    EXPECT_EQ(rules.requestProblem(Totals::None), QStringLiteral("没有选择要进行打印的列！"));
}

// Month and day carry no leading zero, so 5 June reads "6月5日", while two-digit values stand in
// full.
TEST(PrintSettingsRules, DateLine) {
    EXPECT_EQ(PrintSettingsRules::dateLine(QDate(2024, 6, 5)),
              QStringLiteral("打印日期:2024年6月5日"));
    EXPECT_EQ(PrintSettingsRules::dateLine(QDate(2024, 12, 25)),
              QStringLiteral("打印日期:2024年12月25日"));
}
