/*
 * Drives the record list model without a view: records go in through appendRecord(), a display
 * option or a row is changed, and the result is read back as cell texts, alignments and colours.
 * Amounts are kept as numbers but shown as texts, and several tests tie the two together, because
 * totals and colouring must agree with what the user sees. Row position, record id and running
 * number are three separate things here, and the removal and editing tests check that they don't
 * get mixed up. Each test builds its own model, so no state passes between them.
 */
#include <gtest/gtest.h>

#include "core/recordlist/RecordListModel.h"
#include "core/settings/SettingColour.h"
#include "core/text/TextFormats.h"

namespace {

// Category, account and handler are fixed, so only the id, time, amounts and remark can tell two
// rows apart. Both amounts default to 0 for tests that look at the time or the style alone.
void addRecord(RecordListModel& model, qint64 id, const QString& time, double income = 0,
               double expense = 0, const QString& remark = QString()) {
    model.appendRecord(id, time, QStringLiteral("餐饮"), income, expense, QStringLiteral("现金"),
                       QStringLiteral("小王"), remark);
}

}  // namespace

// Mode "a" shows the time as stored, "b" the date with its weekday and "c" the date alone; the
// unknown mode "x" falls back to the full time. The date part keeps its stored spelling: "2024/5/1
// 8:30" becomes "2024/5/1" in mode "c" and is not padded to "2024-05-01". A word that is no date
// passes through mode "c" whole, and an empty time stays empty.
TEST(RecordListModel, TimeDisplayModes) {
    struct Case {
        QString stored;
        QString mode;
        QString shown;
    };
    const Case cases[] = {
        {QStringLiteral("2024-05-01 08:30:00"), QStringLiteral("a"),
         QStringLiteral("2024-05-01 08:30:00")},
        {QStringLiteral("2024-05-01 08:30:00"), QStringLiteral("b"),
         QStringLiteral("2024-05-01 星期三")},
        {QStringLiteral("2024-05-05 23:59:59"), QStringLiteral("b"),
         QStringLiteral("2024-05-05 星期日")},
        {QStringLiteral("2024-05-01 08:30:00"), QStringLiteral("c"), QStringLiteral("2024-05-01")},
        {QStringLiteral("2024-05-01 08:30:00"), QStringLiteral("x"),
         QStringLiteral("2024-05-01 08:30:00")},
        {QStringLiteral("0999-01-02 03:04:05"), QStringLiteral("a"),
         QStringLiteral("0999-01-02 03:04:05")},
        // Texts not of the stored pattern are shown as stored.
        {QStringLiteral("2024/5/1 8:30"), QStringLiteral("a"), QStringLiteral("2024/5/1 8:30")},
        {QStringLiteral("2024/5/1 8:30"), QStringLiteral("c"), QStringLiteral("2024/5/1")},
        // The weekday of times another program wrote in its own form.
        {QStringLiteral("2024/5/1 8:30"), QStringLiteral("b"), QStringLiteral("2024/5/1 星期三")},
        {QStringLiteral("2024-5-1 08:30:00"), QStringLiteral("b"),
         QStringLiteral("2024-5-1 星期三")},
        {QStringLiteral("2023/4/1"), QStringLiteral("b"), QStringLiteral("2023/4/1 星期六")},
        {QStringLiteral("昨天"), QStringLiteral("c"), QStringLiteral("昨天")},
        {QString(), QStringLiteral("a"), QString()},
    };
    for (const Case& c : cases) {
        // One loop covers the whole table, so the stored text and mode are added to a failure
        // message to tell which case broke.
        SCOPED_TRACE((c.stored + " " + c.mode).toStdString());
        RecordListModel model;
        model.setTimeMode(c.mode);
        addRecord(model, 1, c.stored);
        EXPECT_EQ(model.text(0, RecordListModel::TimeColumn), c.shown);
        // A view asks through data() with the default display role, while other code calls text().
        // Both must give the same string, and the literal 2 also pins the position of the time
        // column.
        EXPECT_EQ(model.data(model.index(0, 2)).toString(), c.shown);
    }
}

TEST(RecordListModel, CellsAmountsAndAlignment) {
    RecordListModel model;
    // The remark ends in a character outside the 16-bit range, which QString holds as two code
    // units, so cutting or converting by single units would damage it. The null handler must come
    // back as an empty text.
    model.appendRecord(42, QStringLiteral("2024-05-01 08:30:00"), QStringLiteral("工资"), 12.5, 100,
                       QStringLiteral("银行卡"), QString(), QStringLiteral("五月 😀"));
    // 0.1 + 0.2 is stored as 0.30000000000000004, and the cell must hide that tail and show 0.3.
    // 1e15 is large enough to switch to exponent form, unlike the 14-digit amounts tested further
    // down.
    model.appendRecord(43, QStringLiteral("2024-05-01 08:30:00"), QStringLiteral("工资"), 0.1 + 0.2,
                       1e15, QStringLiteral("银行卡"), QString(), QString());
    // The column order is fixed here: id, running number, time, category, income, expense,
    // account, handler, remark. Changing it shifts the literal column numbers used throughout
    // these tests.
    const QStringList expected{QStringLiteral("42"),
                               QStringLiteral("1"),
                               QStringLiteral("2024-05-01 08:30:00"),
                               QStringLiteral("工资"),
                               QStringLiteral("12.5"),
                               QStringLiteral("100"),
                               QStringLiteral("银行卡"),
                               QString(),
                               QStringLiteral("五月 😀")};
    // The loop below reads columns 0 to 8 by number, so a wrong count ends the test here rather
    // than producing a string of misleading mismatches.
    ASSERT_EQ(model.columnCount(), 9);
    for (int c = 0; c < 9; ++c) {
        EXPECT_EQ(model.text(0, c), expected.at(c)) << c;
    }
    EXPECT_EQ(model.text(1, RecordListModel::IncomeColumn), QStringLiteral("0.3"));
    EXPECT_EQ(model.text(1, RecordListModel::ExpenseColumn), QStringLiteral("1e+15"));
    EXPECT_DOUBLE_EQ(model.amountValue(1, RecordListModel::IncomeColumn), 0.3);
    // rowTexts() leaves out the id and the running number, hence mid(2): seven texts beginning
    // with the time. setRowTexts() takes its texts in the same layout.
    EXPECT_EQ(model.rowTexts(0), expected.mid(2));

    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    const int centre = Qt::AlignHCenter | Qt::AlignVCenter;
    const int right = Qt::AlignRight | Qt::AlignVCenter;
    // One entry for each column, in order: the id and remark sit left, the amounts right, the rest
    // centred. The tenth entry is the balance, aligned right like the other amounts.
    const int alignments[] = {left,  centre, centre, centre, right,
                              right, centre, centre, left,   right};
    // Column 9 exists only while the balance is shown, so this has to come before the loop asks
    // for its alignment.
    model.setBalanceColumnShown(true);
    for (int c = 0; c < 10; ++c) {
        EXPECT_EQ(model.data(model.index(0, c), Qt::TextAlignmentRole).toInt(), alignments[c]) << c;
    }
}

// The balance belongs to a single record and is no running sum. The three rows give 0 - 30 = -30,
// 100 - 0 = 100 and 10.1 - 0.1 = 10, where an accumulated balance would read -30, 70 and 80.
TEST(RecordListModel, BalanceColumnIsIncomeMinusExpenseOfTheRecord) {
    RecordListModel model;
    addRecord(model, 1, QStringLiteral("2024-05-01 08:30:00"), 0, 30);
    addRecord(model, 2, QStringLiteral("2024-05-01 08:30:00"), 100, 0);
    addRecord(model, 3, QStringLiteral("2024-05-01 08:30:00"), 10.1, 0.1);
    EXPECT_EQ(model.columnCount(), 9);
    model.setBalanceColumnShown(true);
    ASSERT_EQ(model.columnCount(), 10);
    EXPECT_EQ(model.headerData(9, Qt::Horizontal).toString(), QStringLiteral("结余"));
    EXPECT_EQ(model.text(0, 9), QStringLiteral("-30"));
    EXPECT_EQ(model.text(1, 9), QStringLiteral("100"));
    EXPECT_EQ(model.text(2, 9), QStringLiteral("10"));
    // Hiding the column takes the count back to 9, so the option can be switched both ways on a
    // filled model.
    model.setBalanceColumnShown(false);
    EXPECT_EQ(model.columnCount(), 9);
}

// 99999999999999 has 14 digits and 12345678901234.5 has 15 counting the decimal, and both must
// appear in full. The balance is computed rather than stored, so it is checked separately, once
// positive and once as 0 - 12345678901234.5.
TEST(RecordListModel, LargeAmountsAreShownWithoutExponent) {
    RecordListModel model;
    addRecord(model, 1, QStringLiteral("2024-05-01 08:30:00"), 99999999999999, 0);
    addRecord(model, 2, QStringLiteral("2024-05-01 08:30:00"), 0, 12345678901234.5);
    model.setBalanceColumnShown(true);
    EXPECT_EQ(model.text(0, RecordListModel::IncomeColumn), QStringLiteral("99999999999999"));
    EXPECT_EQ(model.text(0, RecordListModel::BalanceColumn), QStringLiteral("99999999999999"));
    EXPECT_EQ(model.text(1, RecordListModel::ExpenseColumn), QStringLiteral("12345678901234.5"));
    EXPECT_EQ(model.text(1, RecordListModel::BalanceColumn), QStringLiteral("-12345678901234.5"));
    // Totals read the shown texts back: the full digits, not the rounded 1e+14.
    EXPECT_DOUBLE_EQ(model.amountValue(0, RecordListModel::IncomeColumn), 99999999999999.0);
}

// An edited row keeps the texts it was given, whereas an appended row has its time formatted for
// the current mode. Under mode "b" the new time would otherwise read "2024-05-03 星期五", but the row
// goes on showing "2024-05-03 09:00:00".
TEST(RecordListModel, EditedRowShowsItsTextsInPlaceWhateverTheTimeMode) {
    RecordListModel model;
    model.setTimeMode(QStringLiteral("b"));
    addRecord(model, 7, QStringLiteral("2024-05-01 08:30:00"), 1, 2, QStringLiteral("旧"));
    addRecord(model, 8, QStringLiteral("2024-05-02 08:30:00"), 1, 2, QStringLiteral("旧"));
    const QStringList texts{QStringLiteral("2024-05-03 09:00:00"),
                            QStringLiteral("交通"),
                            QStringLiteral("60"),
                            QStringLiteral("0.50"),
                            QStringLiteral("支付宝"),
                            QStringLiteral("老李"),
                            QStringLiteral("新的备注")};
    ASSERT_TRUE(model.setRowTexts(1, texts));
    EXPECT_EQ(model.rowTexts(1), texts);  // "0.50" stays as given
    // Editing replaces only the seven texts. The id must survive, since later edits and deletions
    // find the record by it, and the running number stays 2.
    EXPECT_EQ(model.text(1, RecordListModel::IdColumn), QStringLiteral("8"));
    EXPECT_EQ(model.text(1, RecordListModel::NumberColumn), QStringLiteral("2"));
    // The number behind an edited amount comes from its text, so "0.50" counts as 0.5 although the
    // cell keeps the trailing zero.
    EXPECT_DOUBLE_EQ(model.amountValue(1, RecordListModel::ExpenseColumn), 0.5);
    // The neighbouring row still follows the time mode and keeps its remark, which shows that the
    // edit reached row 1 alone.
    EXPECT_EQ(model.text(0, RecordListModel::TimeColumn), QStringLiteral("2024-05-01 星期三"));
    EXPECT_EQ(model.rowTexts(0).at(6), QStringLiteral("旧"));
    // Two kinds of input are refused with false: a row past the end (the model has rows 0 and 1)
    // and a list of the wrong length, here six texts instead of seven.
    EXPECT_FALSE(model.setRowTexts(2, texts));
    EXPECT_FALSE(model.setRowTexts(0, texts.mid(1)));
}

TEST(RecordListModel, RemovingByIdTakesExactlyThoseRowsAndKeepsRunningNumbers) {
    RecordListModel model;
    // Id, running number and income are all derived from i (row 4 has id 104, number 4 and income
    // 4), so after a removal the loop below can tell whether the fields of one record stayed
    // together.
    for (int i = 1; i <= 8; ++i) {
        addRecord(model, 100 + i, QStringLiteral("2024-05-01 08:30:00"), i);
    }
    // The result counts rows actually removed: four of the ids exist and 999 does not. The ids
    // include two neighbouring rows and the last one, cases where an index that shifts during
    // removal would go wrong.
    EXPECT_EQ(model.removeRowsById({102, 103, 106, 108, 999}), 4);
    ASSERT_EQ(model.rowCount(), 4);
    // The numbers keep their gaps. They are given when a row is appended and are not recomputed
    // from its position, so the rows left read 1, 4, 5 and 7.
    const QStringList numbers{QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("5"),
                              QStringLiteral("7")};
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(model.text(r, RecordListModel::NumberColumn), numbers.at(r));
        EXPECT_EQ(model.recordId(r), 100 + numbers.at(r).toInt());
        EXPECT_EQ(model.amountValue(r, RecordListModel::IncomeColumn), numbers.at(r).toInt());
    }
    // After the removal the rows hold ids 101, 104, 105 and 107, so 105 is found at row 2. The
    // removed 106 gives -1.
    EXPECT_EQ(model.rowForId(105), 2);
    EXPECT_EQ(model.rowForId(106), -1);
    // Taking out row 0 moves the others up by one. Three rows are left, so row 3 no longer exists
    // and the second call returns false, while row 0 is now the record with id 104.
    EXPECT_TRUE(model.removeRowAt(0));
    EXPECT_FALSE(model.removeRowAt(3));
    EXPECT_EQ(model.recordId(0), 104);
}

TEST(RecordListModel, RowStylesSelectColoursConvertedFromTheFileForm) {
    // The file form has red in the lowest byte and the result has it above green and blue, so the
    // two outer bytes swap and the alpha byte is set to FF. Green lies in the middle and keeps its
    // place.
    EXPECT_EQ(SettingColour::toRgb(0x0000FF), 0xFFFF0000u);  // red in 0x00BBGGRR
    EXPECT_EQ(SettingColour::toRgb(0xFF0000), 0xFF0000FFu);  // blue
    EXPECT_EQ(SettingColour::toRgb(0x00FF00), 0xFF00FF00u);

    RecordListModel model;
    addRecord(model, 1, QStringLiteral("2024-05-01 08:30:00"));
    addRecord(model, 2, QStringLiteral("2024-05-01 08:30:00"));
    // Before the table has entries, style 1 selects nothing: the view's own colours.
    EXPECT_EQ(model.rowStyle(0), 1);
    EXPECT_FALSE(model.data(model.index(0, 3), RecordListModel::RowForegroundRole).isValid());
    // Style numbers start at 1 and follow the order of adding, so this first entry becomes the
    // style that appended rows already carry. The first value is the text colour and the second
    // the background, both in the file form: 0 gives opaque black and 0xFFFFFF opaque white.
    EXPECT_EQ(model.addRowStyle(RowStyle{0, 0xFFFFFF}), 1);
    EXPECT_EQ(model.addRowStyle(RowStyle{0x0000FF, -1}), 2);
    EXPECT_EQ(model.addRowStyle(RowStyle{0x0000FF, -1}), 2);  // same highlight: reused
    // The list holds row positions and the second argument is the style they get. Row 1 turns to
    // style 2 while row 0 keeps style 1, and the checks below read one row of each.
    model.setRowStyles({1}, 2);
    EXPECT_EQ(model.data(model.index(0, 3), RecordListModel::RowForegroundRole).toUInt(),
              0xFF000000u);
    EXPECT_EQ(model.data(model.index(0, 3), RecordListModel::RowBackgroundRole).toUInt(),
              0xFFFFFFFFu);
    // Column 8 is used here and column 3 above, since a style colours the row and not a single
    // cell.
    EXPECT_EQ(model.data(model.index(1, 8), RecordListModel::RowForegroundRole).toUInt(),
              0xFFFF0000u);
    // -1: no colour chosen.
    EXPECT_FALSE(model.data(model.index(1, 8), RecordListModel::RowBackgroundRole).isValid());
    model.setRowStyle(0, 9);  // out of the table: the view's own colours
    EXPECT_FALSE(model.data(model.index(0, 3), RecordListModel::RowBackgroundRole).isValid());
    // Resets the rows in one call: row 1 carried style 2 until now and must be back at 1.
    model.setAllRowStyles(1);
    EXPECT_EQ(model.rowStyle(1), 1);
}

// Colouring reads amounts back from their texts; the shortcut that reads the stored number
// must give the same answer, also where the 13-digit text rounds onto the zero threshold.
TEST(RecordListModel, ZeroAmountsAreJudgedAsTheirTextsReadBack) {
    // The values crowd around 1e-7 from both sides and in both signs, with last digits that may or
    // may not survive being turned into text. 0 and 5 are the plain cases far from the limit.
    const double values[] = {0,
                             1e-8,
                             1e-7,
                             -1e-7,
                             1.00000000000001e-7,
                             -1.00000000000001e-7,
                             1.0000001e-7,
                             1.000000000001e-7,
                             2e-7,
                             5};
    for (const double value : values) {
        RecordListModel model;
        // The negated value goes into the expense, so each number is tried with both signs and in
        // both columns.
        addRecord(model, 1, QStringLiteral("2024-05-01 08:30:00"), value, -value);
        for (const int column : {RecordListModel::IncomeColumn, RecordListModel::ExpenseColumn}) {
            // The expected answer takes the long way: cell text, back to a number, then the zero
            // test. amountIsZero() may skip the text but must not come to another result.
            const bool fromText = isZeroAmount(amountValue(model.text(0, column)));
            EXPECT_EQ(model.amountIsZero(0, column), fromText)
                << value << " shown as " << model.text(0, column).toStdString();
        }
    }
    RecordListModel model;
    // The loop only compares two ways of judging and would pass if both were wrong in the same
    // manner. This pins one answer: the stored number lies just above 1e-7, yet it counts as zero.
    addRecord(model, 1, QStringLiteral("2024-05-01 08:30:00"), 1.00000000000001e-7, 0);
    EXPECT_TRUE(model.amountIsZero(0, RecordListModel::IncomeColumn));
}

// The colouring compares days through shownDayKey(): two rows have equal keys exactly when
// their shown dates are equal, whatever form their times are stored in.
TEST(RecordListModel, DayKeysAreEqualExactlyWhenTheShownDatesAre) {
    RecordListModel model;
    // The list mixes two times of one day, the same day in another spelling, a different day, two
    // impossible dates, a word and an empty time. Rows without a real date need keys too, and
    // those must follow the same rule.
    const QString times[] = {QStringLiteral("2024-05-01 08:30:00"),
                             QStringLiteral("2024-05-01 23:59:59"),
                             QStringLiteral("2024/5/1 8:30"),
                             QStringLiteral("2024-05-02 00:00:00"),
                             QStringLiteral("2024-13-45 00:00:00"),
                             QStringLiteral("2024-02-30 10:00:00"),
                             QStringLiteral("昨天"),
                             QString()};
    qint64 id = 0;
    for (const QString& time : times) {
        addRecord(model, ++id, time);
    }
    // An edited row shows its new time as given.
    QStringList texts = model.rowTexts(3);
    // Row 3 was appended as 2024-05-02 and is now rewritten to the first, without a time of day.
    // Its key has to come from the new text; one left over from appending would still name the
    // second.
    texts[0] = QStringLiteral("2024-05-01");
    model.setRowTexts(3, texts);
    // Compares each row with each other row in both directions, so keys that are equal for
    // different dates fail as surely as keys that differ for the same date.
    for (int a = 0; a < model.rowCount(); ++a) {
        for (int b = 0; b < model.rowCount(); ++b) {
            EXPECT_EQ(model.shownDayKey(a) == model.shownDayKey(b),
                      model.shownDate(a) == model.shownDate(b))
                << a << " " << b;
        }
    }
    // For a real date the key is year * 10000 + month * 100 + day: 2024-05-01 gives 20240000 + 500
    // + 1 = 20240501.
    EXPECT_EQ(model.shownDayKey(0), 20240501);
    EXPECT_EQ(model.shownDayKey(3), 20240501);
}
