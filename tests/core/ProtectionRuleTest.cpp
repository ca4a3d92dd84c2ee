#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/common/ProtectionRule.h"
#include "core/store/LedgerSettings.h"
#include "core/store/SettingsStore.h"

// Each guarded operation answers to its own switch of set.ini, read as the main window reads
// the settings; only "是" puts it behind the password, and 账本超级管理 is always behind it.
TEST(ProtectionRule, EachOperationAnswersToItsOwnSwitch) {
    const struct {
        ProtectedOperation operation;
        const char* key;  // nullptr: always guarded
    } operations[] = {
        {ProtectedOperation::SuperManagement, nullptr},
        {ProtectedOperation::EditRecord, "m1"},
        {ProtectedOperation::DeleteRecords, "m2"},
        {ProtectedOperation::CompareChart, "m3"},
        {ProtectedOperation::ItemChart, "m4"},
        {ProtectedOperation::Export, "m5"},
        {ProtectedOperation::Print, "m8"},
    };
    const struct {
        const char* value;
        bool guarded;
    } values[] = {{"是", true}, {"否", false}, {"", false}, {"是 ", false}, {"yes", false}};
    // m7 locks the record time and guards nothing.
    const char* keys[] = {"m1", "m2", "m3", "m4", "m5", "m7", "m8"};
    for (const char* switched : keys) {
        for (const auto& value : values) {
            SCOPED_TRACE(std::string(switched) + "=" + value.value);
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            SettingsStore store(dir.path() + u'/');
            for (const char* key : keys) {
                ASSERT_TRUE(store.writeSetting(
                    QString::fromLatin1(key),
                    key == switched ? QString::fromUtf8(value.value) : QStringLiteral("否")));
            }
            const LedgerSettings settings = LedgerSettings::read(store);
            for (const auto& o : operations) {
                const bool expected =
                    o.key == nullptr || (value.guarded && qstrcmp(o.key, switched) == 0);
                EXPECT_EQ(ProtectionRule::needsPassword(o.operation, settings), expected)
                    << protectedOperationCode(o.operation);
            }
        }
    }
}
