/*
 * Checks how clicks on the record list's column headers change a SortState, and how that one state
 * then drives both the marks in the column titles and the ORDER BY of the built query. A click on
 * another column starts descending, and a click on the current one flips the direction. Column 0
 * is recorded as well, but it reports that nothing is to be loaded.
 */
#include <gtest/gtest.h>

#include "core/recordlist/RecordQuery.h"
#include "core/recordlist/SortState.h"

// Each click: the column clicked, whether it loads, and the titles of columns 1..8 afterwards
// that carry a mark.
TEST(SortState, HeaderClicksToggleDirectionAndMarkOnlyTheSortedTitle) {
    struct Step {
        int click;
        bool loads;
        QString markedTitle;  // empty: no title has a mark
    };
    // The steps share one SortState, so their order matters. Column 2 is left at ↑ before the
    // click back to 4, and the ↓ there shows that a changed column resets the direction instead of
    // inheriting it.
    const Step steps[] = {
        {4, true, QStringLiteral("收入 ↓")},
        {4, true, QStringLiteral("收入 ↑")},
        {4, true, QStringLiteral("收入 ↓")},
        {2, true, QStringLiteral("时间 ↓")},
        {2, true, QStringLiteral("时间 ↑")},
        {4, true, QStringLiteral("收入 ↓")},
        {0, false, QString()},
        {0, false, QString()},
        {8, true, QStringLiteral("备注 ↓")},
    };
    SortState sort;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.click);
        EXPECT_EQ(sort.setSortColumn(step.click), step.loads);
        const QStringList titles = RecordQuery::columnTitles(sort);
        ASSERT_EQ(titles.size(), 9);
        QStringList marked;
        for (const QString& t : titles) {
            if (t.endsWith(QStringLiteral(" ↓")) || t.endsWith(QStringLiteral(" ↑"))) {
                marked << t;
            }
        }
        if (step.markedTitle.isEmpty()) {
            EXPECT_TRUE(marked.isEmpty()) << marked.join(',').toStdString();
        } else {
            EXPECT_EQ(marked, QStringList{step.markedTitle});
        }
    }
}

TEST(SortState, ColumnZeroRecordsStateSoTheNextLoadUsesTheDefaultOrder) {
    SortState sort;
    sort.setSortColumn(4);
    sort.setSortColumn(4);  // 收入 ascending
    EXPECT_FALSE(sort.setSortColumn(0));
    EXPECT_EQ(sort.column, 0);
    // The two clicks on 4 left ascending true, so false here shows that the move to column 0 reset
    // it.
    EXPECT_FALSE(sort.ascending);
    const BuiltQuery q = RecordQuery::build(RecordFilter{}, sort, false, 1);
    EXPECT_TRUE(q.sql.endsWith(QStringLiteral("ORDER BY addtime DESC"))) << q.sql.toStdString();
    // Column 0 clicked twice toggles (the same column) but is still no sort.
    sort.setSortColumn(0);
    EXPECT_TRUE(sort.ascending);
    EXPECT_TRUE(RecordQuery::build(RecordFilter{}, sort, false, 1)
                    .sql.endsWith(QStringLiteral("ORDER BY addtime DESC")));
}
