/*
 * Looks up the settings member that switches an operation's password on and reads it at the call,
 * so a changed setting counts from the next check.
 */
#include "core/common/ProtectionRule.h"

#include "core/store/SettingsStore.h"

QString LedgerSettings::*ProtectionRule::switchOf(ProtectedOperation operation) {
    switch (operation) {
        case ProtectedOperation::SuperManagement:
            return nullptr;
        case ProtectedOperation::EditRecord:
            return &LedgerSettings::protectEdit;
        case ProtectedOperation::DeleteRecords:
            return &LedgerSettings::protectDelete;
        case ProtectedOperation::CompareChart:
            return &LedgerSettings::protectCompareChart;
        case ProtectedOperation::ItemChart:
            return &LedgerSettings::protectItemChart;
        case ProtectedOperation::Export:
            return &LedgerSettings::protectExport;
        case ProtectedOperation::Print:
            return &LedgerSettings::protectPrint;
    }
    // Reached only by a value outside the enumerators, which needsPassword then guards too.
    return nullptr;
}

bool ProtectionRule::needsPassword(ProtectedOperation operation, const LedgerSettings& settings) {
    QString LedgerSettings::*setting = switchOf(operation);
    // Null is tested first because a null member pointer must not be applied to settings.
    return setting == nullptr || isYes(settings.*setting);
}
