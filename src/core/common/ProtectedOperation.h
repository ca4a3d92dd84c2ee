#pragma once

#include <optional>

// The operations that the ledger password can guard (the password gate). Each value is the
// operation's code as the context's pendingOperation holds it while the gate is open.
enum class ProtectedOperation {
    SuperManagement = 1,  // the advanced-settings window's "账本超级管理"; always guarded
    EditRecord = 11,      // m1
    DeleteRecords = 12,   // m2
    CompareChart = 13,    // m3
    ItemChart = 14,       // m4
    Export = 15,          // m5
    Print = 16,           // m8
};

constexpr int protectedOperationCode(ProtectedOperation operation) {
    return static_cast<int>(operation);
}

// The operation of a pendingOperation code; nullopt for a code that names none.
constexpr std::optional<ProtectedOperation> protectedOperationFromCode(int code) {
    switch (code) {
        case 1:
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
        case 16:
            return static_cast<ProtectedOperation>(code);
        default:
            return std::nullopt;
    }
}
