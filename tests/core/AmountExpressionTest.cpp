#include <gtest/gtest.h>

#include <QString>

#include "core/records/AmountExpression.h"

namespace {

struct Case {
    const char16_t* input;
    const char16_t* expected;  // u"" = invalid
};

void expectCases(const std::initializer_list<Case>& cases) {
    for (const Case& c : cases) {
        const QString input = QString::fromUtf16(c.input);
        EXPECT_EQ(evaluateAmount(input).toStdString(), QString::fromUtf16(c.expected).toStdString())
            << "input: " << input.toStdString();
    }
}

}  // namespace

TEST(AmountExpression, DocumentedExamples) {
    expectCases({
        {u"12+3*2", u"18"},
        {u"(1+2)*3", u"9"},
        {u"10*2.50", u"25"},
        {u"100/0", u""},
        {u"0/5", u"0"},
        {u"-5-3", u"-8"},
        {u"0.1+0.2", u"0.3"},
        {u"sin(30)", u"0.499999999987"},
        {u"2^10", u"1024"},
        {u"12元", u"12"},
        {u"12.50", u"12.50"},
        {u"2^3^2", u"64"},
        {u"(2+3)*4", u"20"},
        {u"20*3", u"60"},
        {u"abc", u""},
        {u"", u""},
    });
}

TEST(AmountExpression, OperatorOrderAndSigns) {
    expectCases({
        {u"2+3*4^2", u"50"},
        {u"10-4-3", u"3"},
        {u"100/4/5", u"5"},
        {u"-2^2", u"-4"},    // a typed sign stays outside the power
        {u"(1-4)^2", u"9"},  // the value of a group keeps its sign
        {u"2*-3", u"-6"},
        {u"5--3", u"8"},
        {u"-6*-4", u"24"},
        {u"-(-5)", u"5"},
        {u"+5", u"5"},  // a leading "+" adds to nothing
        {u"+12.50", u"12.5"},
        {u"-12.50", u"-12.50"},  // a plain number stays as typed
        {u"2^-1", u"0.5"},
        {u"0.1+0.2-0.3", u"0"},  // every step is written with 13 digits
        {u"1/3", u"0.3333333333333"},
        {u"0.00000001/5", u"0"},  // tiny dividend
        {u"5/0.00000001", u""},   // tiny divisor
        {u"0.000001*2", u"2e-06"},
        {u"(0.000001*2)*3", u"6e-06"},  // a computed exponent is not read as "2-06"
        {u"10000000*10000000", u"1e+14"},
        {u"(10000000*10000000)+1", u"1e+14"},
    });
}

TEST(AmountExpression, FunctionsInDegrees) {
    expectCases({
        {u"cos(60)", u"0.5000000000259"},
        {u"tg(45)", u"0.9999999999551"},
        {u"ctg(45)", u"1.000000000045"},  // "tg(" inside "ctg(" is not a tangent
        {u"ctg(0)", u""},                 // infinite
        {u"2*sin(30)", u"0.999999999974"},
        {u"sin()5", u"5"},  // an empty call disappears
        {u"sin(15+15)", u"0.499999999987"},
        {u"sin(-30)^2", u"0.249999999987"},
        {u"cos(90)", u"4.489659216976e-11"},
        {u"sin(30", u""},  // never closed
        {u"sin(", u""},
        {u"sin(abc)", u""},
        {u"sin(1/0)", u""},
    });
}

TEST(AmountExpression, CharactersParenthesesAndBadInput) {
    expectCases({
        {u" 1 2 ", u"12"},
        {u"1\\2", u"12"},  // backslashes are dropped
        {u"3\\+4", u"7"},
        {u"12元+3元", u"15"},
        {u"【1+2】*3", u"7"},  // other brackets are dropped: 1+2*3
        {u"(1+2", u"3"},       // an open "(" is dropped
        {u"1+2)*3", u"7"},     // so is a ")" without "("
        {u"((2))", u"2"},
        {u"()", u""},
        {u"5+", u""},
        {u"*5", u""},
        {u"^^", u""},
        {u"--5", u""},
        {u"5---3", u""},
        {u"1.2.3", u""},
        {u".", u""},
        {u"1e400", u"1400"},  // "e" is not part of a typed number
        {u"1e308*10", u"13080"},
        {u"(10^308)*10", u""},  // not finite
        {u"10^400", u""},
        {u"(-8)^0.5", u""},  // not a real number
        {u"0^-1", u""},
    });
}

TEST(AmountExpression, FullWidthFormsReadAsAscii) {
    expectCases({
        {u"１２＋３", u"15"},
        {u"１２．５０", u"12.50"},  // a plain number stays as typed, in ASCII
        {u"（１＋２）＊３", u"9"},
        {u"（1+2）*3", u"9"},
        {u"１０－４", u"6"},
        {u"－５", u"-5"},
        {u"10−4", u"6"},  // the minus sign
        {u"6×7", u"42"},
        {u"１００÷４", u"25"},
        {u"１００／４", u"25"},
        {u"２＾１０", u"1024"},
        {u"sin（３０）", u"0.499999999987"},
        {u"１２元＋３元", u"15"},
        {u"１００÷０", u""},
    });
}

// A blank text is nothing typed; anything that cannot be computed has no value, so a window
// can tell "left empty" from "typed something wrong".
TEST(AmountExpression, BlankIsNotInvalid) {
    struct Case {
        const char16_t* input;
        bool valid;
        const char16_t* value;
    };
    const Case cases[] = {
        {u"", true, u""},       {u"   ", true, u""},       {u"12", true, u"12"},
        {u"abc", false, u""},   {u"元", false, u""},       {u"100/0", false, u""},
        {u"5+", false, u""},    {u"（）", false, u""},     {u"sin(30", false, u""},
        {u"１２", true, u"12"}, {u"1e400", true, u"1400"},
    };
    for (const Case& c : cases) {
        const QString input = QString::fromUtf16(c.input);
        const std::optional<QString> value = evaluateAmountExpression(input);
        EXPECT_EQ(value.has_value(), c.valid) << "input: " << input.toStdString();
        if (value) {
            EXPECT_EQ(value->toStdString(), QString::fromUtf16(c.value).toStdString())
                << "input: " << input.toStdString();
        }
    }
}

TEST(AmountExpression, LongInputsEndQuickly) {
    QString sum;
    QString parens;
    QString nested;
    QString calls;
    for (int i = 0; i < 3000; ++i) {
        sum += QStringLiteral("1+");
        parens += QStringLiteral("(");
        nested += QStringLiteral("(1+");
        calls += QStringLiteral("sin(");
    }
    sum += QStringLiteral("1");
    EXPECT_EQ(evaluateAmount(sum), QStringLiteral("3001"));
    EXPECT_EQ(evaluateAmount(parens + QStringLiteral("7") + QString(3000, u')')),
              QStringLiteral("7"));
    EXPECT_EQ(evaluateAmount(nested + QStringLiteral("1") + QString(3000, u')')),
              QStringLiteral("3001"));
    EXPECT_EQ(evaluateAmount(calls), QString());
    EXPECT_EQ(evaluateAmount(QString(5000, u'9')), QString());  // too large for a double
    EXPECT_EQ(evaluateAmount(QString(5000, u'^')), QString());
    EXPECT_EQ(evaluateAmount(QString(5000, u'-') + QStringLiteral("5")), QString());
}
