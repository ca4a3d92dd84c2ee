/*
 * Checks which rows of a record list each colouring mode picks, as row indices counted from 0.
 * Mode 1 takes alternate rows, mode 2 alternate runs of the same date, mode 3 rows with an expense
 * and mode 4 rows with an income; other modes pick nothing. The rows are chosen from the model's
 * contents, and the time mode must not change the result.
 */
#include <gtest/gtest.h>

#include "core/recordlist/RecordListModel.h"
#include "core/recordlist/RowHighlighting.h"
#include "support/ModelRows.h"

TEST(RowHighlighting, ColouringModesPickTheirRows) {
    const auto rows = QList<std::tuple<const char*, double, double>>{
        {"2024-05-03 20:00:00", 0, 5}, {"2024-05-03 08:00:00", 10, 0},
        {"2024-05-02 09:00:00", 0, 0}, {"2024-05-01 23:00:00", 1e-8, 3},
        {"2024-05-01 07:00:00", 0, 0}, {"2024-05-03 07:00:00", 2, 2}};
    RecordListModel model;
    qint64 id = 1;
    for (const auto& [time, income, expense] : rows) {
        model.appendRecord(id++, QString::fromLatin1(time), QStringLiteral("餐饮"), income, expense,
                           QStringLiteral("现金"), QString(), QString());
    }
    struct Case {
        int mode;
        QVector<int> rows;
    };
    const Case cases[] = {
        {0, {}},
        {1, {0, 2, 4}},
        // Runs: 05-03 plain, 05-02 highlighted, 05-01 plain, 05-03 again (not adjacent) a new
        // run, highlighted.
        {2, {2, 5}},
        {3, {0, 3, 5}},
        {4, {1, 5}},  // 1e-8 counts as zero
        {5, {}},
        {-1, {}},
    };
    // The same expectations hold in each time mode, so date runs can't depend on the mode set.
    for (const char* mode : {"a", "b", "c"}) {
        model.setTimeMode(QString::fromLatin1(mode));
        for (const Case& c : cases) {
            EXPECT_EQ(RowHighlighting::rowsToHighlight(c.mode, model), c.rows)
                << "colouring " << c.mode << " time mode " << mode;
        }
    }
    // Dates read from times of other forms and from a row the edit window rewrote.
    RecordListModel mixed;
    mixed.setTimeMode(QStringLiteral("b"));
    fillModel(mixed, {{"2024-05-03 20:00:00", 0, 1},
                      {"2024/5/3 8:00", 0, 0},
                      {"2024-05-02 09:00:00", 0, 0},
                      {"2024-05-02 08:00:00", 0, 0}});
    // Row 3 gets a date of its own, so the runs are rows 0 and 1, row 2, then row 3, and only row
    // 2 is highlighted. If "2024/5/3" were read as a different day from "2024-05-03", mode 2 would
    // give 1 and 3. An expense of 1e-3 counts, while an income of 0.00000001 is zero.
    mixed.setRowTexts(
        3, {QStringLiteral("2024-05-01 08:00:00"), QStringLiteral("餐饮"),
            QStringLiteral("0.00000001"), QStringLiteral("1e-3"), QString(), QString(), QString()});
    EXPECT_EQ(RowHighlighting::rowsToHighlight(2, mixed), (QVector<int>{2}));
    EXPECT_EQ(RowHighlighting::rowsToHighlight(3, mixed), (QVector<int>{0, 3}));
    EXPECT_EQ(RowHighlighting::rowsToHighlight(4, mixed), (QVector<int>{}));

    // Mode 1 with five rows: rows 1, 3 and 5 counting from 1.
    model.removeRowAt(5);
    EXPECT_EQ(RowHighlighting::rowsToHighlight(1, model), (QVector<int>{0, 2, 4}));
}
