/*
 * Checks that bill rows about to be imported can be edited and ticked in a table model, and that
 * the user's import preferences survive a save and reload. The first test drives one model through
 * a chain of edits, so each expectation depends on the edits before it. The second builds
 * preferences in memory, writes them to a temporary folder and compares a fresh load with what was
 * put in.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/import/ImportPreferences.h"
#include "core/import/ImportPreviewModel.h"

namespace {

// Only an expense amount is filled in, which is why the income cell checked at the end of the
// model test must be empty text.
ImportCandidate candidate(CandidateStatus status, bool ticked) {
    ImportCandidate c;
    c.status = status;
    c.ticked = ticked;
    c.time = QStringLiteral("2025-03-01 08:00:00");
    c.category = QStringLiteral("未分类");
    c.expense = 12.5;
    return c;
}

}  // namespace

TEST(ImportPreviewModel, EditsTicksAndCounts) {
    ImportPreviewModel model;
    // One row per case: row 0 can be confirmed, row 1 can never be ticked, and row 2 starts
    // unticked but may be ticked.
    model.setCandidates({candidate(CandidateStatus::NeedsReview, true),
                         candidate(CandidateStatus::Unreadable, false),
                         candidate(CandidateStatus::Neutral, false)});
    EXPECT_EQ(model.countsText(),
              QStringLiteral("新 0，不计收支 1，需确认 1，无法读取 1；已选 1 笔"));

    // A category chosen for a row to confirm makes it new; the account edit is remembered as
    // the user's own.
    EXPECT_TRUE(
        model.setData(model.index(0, ImportPreviewModel::CategoryColumn), QStringLiteral("早餐")));
    EXPECT_EQ(model.candidate(0).status, CandidateStatus::New);
    EXPECT_TRUE(
        model.setData(model.index(0, ImportPreviewModel::AccountColumn), QStringLiteral("现金")));
    EXPECT_TRUE(model.candidate(0).accountEdited);

    // An unreadable row is never ticked, by a click or by 全选; a skipped row may be.
    EXPECT_FALSE(model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(model.flags(model.index(1, ImportPreviewModel::CategoryColumn)) &
                 Qt::ItemIsEditable);
    model.setAllTicked(true);
    EXPECT_FALSE(model.candidate(1).ticked);
    EXPECT_TRUE(model.candidate(2).ticked);
    EXPECT_TRUE(model.index(2, 0).data(ImportPreviewModel::SkippedRole).toBool());
    // Row 0 moved from 需确认 to 新, and rows 0 and 2 are ticked, giving 已选 2. A 需确认 count of zero
    // drops out of the text, whereas 新 0 was shown at the start.
    EXPECT_EQ(model.countsText(), QStringLiteral("新 1，不计收支 1，无法读取 1；已选 2 笔"));
    EXPECT_EQ(model.index(0, ImportPreviewModel::ExpenseColumn).data().toString(),
              QStringLiteral("12.5"));
    EXPECT_EQ(model.index(0, ImportPreviewModel::IncomeColumn).data().toString(), QString());
}

TEST(ImportPreferences, RulesAccountsAndMappingsSurviveASave) {
    QTemporaryDir dir;
    const QString dataDir = dir.path() + u'/';
    // Nothing saved yet: empty preferences.
    EXPECT_TRUE(ImportPreferences::load(dataDir).rules.isEmpty());

    ImportPreferences saved;
    // The two optional numbers are the lower and upper amount bounds, in that order; nullopt
    // leaves that side open.
    saved.addRule({QStringLiteral("瑞幸"), std::nullopt, 50.0, QStringLiteral("咖啡")});
    saved.addRule({QStringLiteral("石化"), 100.0, std::nullopt, QStringLiteral("加油")});
    // The same keyword and range again replaces the older rule and goes first.
    saved.addRule({QStringLiteral("瑞幸"), std::nullopt, 50.0, QStringLiteral("饮品")});
    saved.accounts.insert(QStringLiteral("招商银行(9876)"), QStringLiteral("招行卡"));
    ColumnMapping mapping;
    mapping.columns = {{BillField::Time, QStringLiteral("日期")},
                       {BillField::Amount, QStringLiteral("金额")}};
    saved.mappings.insert(QStringLiteral("日期|金额"), mapping);
    ASSERT_TRUE(saved.save(dataDir));

    const ImportPreferences loaded = ImportPreferences::load(dataDir);
    // Three addRule calls leave two rules: 饮品 took the place of 咖啡 and moved ahead of 加油. The size
    // is asserted because the next lines index into the list.
    ASSERT_EQ(loaded.rules.size(), 2);
    EXPECT_EQ(loaded.rules[0].category, QStringLiteral("饮品"));
    EXPECT_EQ(loaded.rules[0].maxAmount, 50.0);
    EXPECT_FALSE(loaded.rules[0].minAmount.has_value());
    EXPECT_EQ(loaded.rules[1].minAmount, 100.0);
    EXPECT_EQ(loaded.accounts.value(QStringLiteral("招商银行(9876)")), QStringLiteral("招行卡"));
    EXPECT_EQ(loaded.mappings.value(QStringLiteral("日期|金额")).columns, mapping.columns);
}
