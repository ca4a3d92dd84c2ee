#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>
#include <optional>

#include "core/print/FormulaEvaluator.h"
#include "core/text/TextFormats.h"

namespace {

// The printed columns of the sample row: 第一列 2, 第二列 a date, 第三列 5, and two texts; the
// first column's text names a later column.
const QList<FormulaCell> kRow{{QStringLiteral("链接"), QStringLiteral("[第三列]")},
                              {QStringLiteral("第一列"), QStringLiteral("2")},
                              {QStringLiteral("第二列"), QStringLiteral("2024-05-01")},
                              {QStringLiteral("第三列"), QStringLiteral("5")},
                              {QStringLiteral("Note"), QStringLiteral("3E")}};

// The recipe as written before its mend, step by step on the text: every value goes back into
// the text as its amount text, which is in exponent form below 0.0001 and from 1e13, and the cell
// texts are searched again for the later columns' references. Used to show that the mended
// evaluator gives the same result wherever that recipe was right.
struct Recipe {
    bool failed = false;
    double keep(double v) { return leadingNumber(amountText(v)); }
    template <typename F>
    double split(QStringView text, QChar at, F part, double (*two)(double, double)) {
        const QList<QStringView> parts = text.split(at);
        double result = part(parts.first());
        for (qsizetype i = 1; i < parts.size() && !failed; ++i) {
            result = keep(two(result, part(parts[i])));
        }
        return result;
    }
    double piece(QStringView p) {
        const QList<QStringView> sides = p.split(u'^');
        if (sides.size() > 2) {
            failed = true;
            return 0;
        }
        if (sides.size() == 2) {
            return keep(std::pow(keep(leadingNumber(sides[0])), keep(leadingNumber(sides[1]))));
        }
        return keep(leadingNumber(p));
    }
    double flat(QStringView text) {
        return split(
            text, u'+',
            [&](QStringView term) {
                return split(
                    term, u'-',
                    [&](QStringView part) {
                        return split(
                            part, u'*',
                            [&](QStringView factor) {
                                const QList<QStringView> pieces = factor.split(u'/');
                                double value = piece(pieces.first());
                                for (qsizetype i = 1; i < pieces.size() && !failed; ++i) {
                                    const double divisor = piece(pieces[i]);
                                    if (std::fabs(divisor) <= 1e-7) {
                                        failed = true;
                                        return 0.0;
                                    }
                                    value = keep(value / divisor);
                                }
                                return value;
                            },
                            [](double a, double b) { return a * b; });
                    },
                    [](double a, double b) { return a - b; });
            },
            [](double a, double b) { return a + b; });
    }
    double evaluate(QString text, const QList<FormulaCell>& row) {
        for (const FormulaCell& cell : row) {
            text.replace(QLatin1Char('[') + cell.title + QLatin1Char(']'), cell.text,
                         Qt::CaseInsensitive);
        }
        text.replace(QStringLiteral("pi"), QStringLiteral("3.14159265359"), Qt::CaseInsensitive);
        text.replace(QStringLiteral("e"), QStringLiteral("2.718281828459"), Qt::CaseInsensitive);
        while (text.contains(u'(') && text.contains(u')')) {
            const qsizetype open = text.lastIndexOf(u'(');
            const qsizetype close = text.indexOf(u')', open);
            if (close < 0) {
                return 0;
            }
            const double value = flat(QStringView(text).mid(open + 1, close - open - 1));
            if (failed) {
                return 0;
            }
            text.replace(open, close - open + 1, amountText(value));
        }
        const double value = flat(text);
        return failed ? 0 : keep(value);
    }
};

}  // namespace

TEST(FormulaEvaluator, EvaluatesAsTheStepsSay) {
    const struct {
        const char* formula;
        double value;
        bool sameAsRecipe;  // the unmended recipe gives the same
    } cases[] = {
        {"[第一列]*12(52+13)/(14-3)-[第三列]", 225, true},  // the sample
        {"[第一列]*12(52+13)/(14-3)-[第三列]" /* titles in other case */, 225, true},
        {"[NOTE]*1", 32.71828182846, true},  // "3E": the cell's e is the constant's text
        {"10/0", 0, true},
        {"1/0.00000001", 0, true},  // a divisor within 1e-7 of zero
        {"2^3^2", 0, true},
        {"2^10", 1024, true},
        {"-5", -5, true},
        {"2*-3", -3, true},
        {"1/3", 0.3333333333333, true},
        {"(1+2", 2, true},  // the "(" stays: "(1" reads as 0
        {")(", 0, true},    // a last "(" with no ")" after it
        {"())", 0, true},
        {"12(52+13)", 1265, true},
        {"(2+3)(4)", 54, true},
        {"3*(0-5)", -5, true},  // the group's "-" splits: 3*0 − 5
        {"((1+2)*(3+4))^2", 441, true},
        {"pi*2", 6.28318530718, true},
        {"PI+E", 5.859874482049, true},
        {"2e", 22.718281828459, true},
        {"[第二列]+1", 2019, true},  // a date's dashes split: 2024 − 5 − 1 + 1
        {"[未打印]+1", 1, true},     // a title that is not printed reads as 0 where it stands
        {"", 0, true},
        {"12.5元*2", 25, true},
        {"10^300/10^290", 1e10, true},
        {"10^400", 0, true},  // not finite: read back as 0
        {"10^300*10^300+7", 7, true},
        {"9999999999999.4+0", 9999999999999, true},
        // Mended: a group's value below 0.0001 or from 1e13 went back in exponent form, and its
        // sign then split: "5e-05*2" read as 5 − 10.
        {"(1/20000)*2", 0.0001, false},
        {"(1/30000)*3", 9.999999999999e-05, false},
        {"(10^13)+1", 10000000000001, false},
        // Mended: a cell text is not searched for references of later columns.
        {"[链接]+1", 1, false},
    };
    for (const auto& c : cases) {
        QString formula = QString::fromUtf8(c.formula);
        if (&c == &cases[1]) {
            formula = QStringLiteral("[第一列]*12(52+13)/(14-3)-[第三列]").toUpper();
        }
        const double value = evaluateFormula(formula, kRow);
        EXPECT_EQ(amountText(value), amountText(c.value)) << c.formula;
        EXPECT_EQ(Recipe().evaluate(formula, kRow) == value, c.sameAsRecipe) << c.formula;
    }
}

TEST(FormulaEvaluator, GrowingValuesAndDeepNestingStayCheap) {
    // Hundreds of groups whose values are 301-digit numbers joined into each other, and a
    // nesting thousands deep: each must end at once with a finite result.
    QString wide;
    for (int i = 0; i < 500; ++i) {
        wide += QStringLiteral("(10^300)");
    }
    EXPECT_EQ(evaluateFormula(wide, {}), 0.0);  // 5e4 digits: beyond a double, read as 0
    const QString deep = QString(5000, u'(') + QStringLiteral("1+1") + QString(5000, u')');
    EXPECT_EQ(evaluateFormula(deep, {}), 2.0);
    // A row whose cells refer to each other does not grow the text.
    QList<FormulaCell> row;
    for (int i = 0; i < 12; ++i) {
        row.append({QStringLiteral("c%1").arg(i),
                    QStringLiteral("[c%1]").arg(i + 1).repeated(20) + QStringLiteral("7")});
    }
    EXPECT_EQ(evaluateFormula(QStringLiteral("[c0]"), row), 0.0);
}

TEST(TextFormats, PlainAmountTextAndLeadingNumber) {
    const struct {
        double value;
        const char* text;
    } plain[] = {
        {0, "0"},
        {-0.0, "0"},
        {12.5, "12.5"},
        {1.0 / 3, "0.3333333333333"},
        {0.00001, "0.00001"},
        {-0.000123, "-0.000123"},
        {1e13, "10000000000000"},
        {1.5e15, "1500000000000000"},
        {1234567890123456.0, "1234567890123000"},
        {qInf(), "0"},
        {qQNaN(), "0"},
        {100, "100"},
    };
    for (const auto& c : plain) {
        EXPECT_EQ(plainAmountText(c.value), QString::fromLatin1(c.text)) << c.value;
    }
    const struct {
        const char* text;
        double value;
    } leading[] = {
        {"12.5元", 12.5},
        {"  -3", -3},
        {"+4x", 4},
        {"-.5", -0.5},
        {"3.", 3},
        {"3e2x", 300},
        {"3e", 3},
        {"3e-", 3},
        {"1E+2", 100},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {".", 0},
        {"1e999", 0},
        {"0.00001", 0.00001},
        {"2024-05-01", 2024},
    };
    for (const auto& c : leading) {
        EXPECT_EQ(leadingNumber(QString::fromUtf8(c.text)), c.value) << c.text;
    }
}
