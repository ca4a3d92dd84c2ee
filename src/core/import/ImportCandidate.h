#pragma once

#include <QList>
#include <QString>

#include "core/import/BillRow.h"

// What the preview says of a bill row, shown as its badge.
enum class CandidateStatus {
    New,              // 新
    AlreadyImported,  // 已导入: an earlier import stored it
    SuspectDuplicate,  // 疑似重复: the ledger has a record of that day, amount and direction, or a
                       // bank row that is the wallet's purchase seen again
    Neutral,      // 不计收支: money moved between the user's own accounts
    Closed,       // 已关闭: a trade that never paid
    Refund,       // 退款
    NeedsReview,  // 需确认: no category could be chosen
    Unreadable,   // 无法读取: the row's time or amount cannot be read
};

// One row of the preview: the bill row and the record it would become.
struct ImportCandidate {
    BillRow bill;
    CandidateStatus status = CandidateStatus::New;
    bool ticked = true;
    // The record: time, category, account and remark as they will be stored, the amounts as
    // numbers (one of them 0).
    QString time;
    QString category;
    QString account;
    double income = 0;
    double expense = 0;
    QString remark;
    // The key that tells a later import this row is already stored: source and transaction id,
    // or source and a digest of the row for bills without ids.
    QString billKey;
    // The user chose the account by hand: remembered for the payment method at the import.
    bool accountEdited = false;
    // The purchase a refund was paired with (its index in the preview), -1 when none.
    int pairedWith = -1;
    // A row made from another bill row (the fee of a WeChat withdrawal), not a row of the bill:
    // not counted against the bill's own 共N笔.
    bool derived = false;
};

using ImportCandidates = QList<ImportCandidate>;

// The badge text of a status: "新", "已导入", "疑似重复", "不计收支", "已关闭", "退款", "需确认",
// "无法读取".
QString candidateStatusText(CandidateStatus status);
