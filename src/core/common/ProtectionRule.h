#pragma once

#include <QString>

#include "core/common/ProtectedOperation.h"
#include "core/store/LedgerSettings.h"

// Whether an operation needs the ledger password before it runs: the rule of the password gate.
// 账本超级管理 always does; the others when their switch of 账本超级管理 (m1 to m8 of set.ini, in
// memory as the settings hold them now) is "是".
namespace ProtectionRule {

// The operation's switch in the settings; nullptr for an operation that is always guarded.
QString LedgerSettings::*switchOf(ProtectedOperation operation);

bool needsPassword(ProtectedOperation operation, const LedgerSettings& settings);

}  // namespace ProtectionRule
