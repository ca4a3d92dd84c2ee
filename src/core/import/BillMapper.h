#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/import/BillRow.h"
#include "core/import/CategoryRules.h"
#include "core/import/ImportCandidate.h"

// Turning the rows of a bill into the records the preview offers.
namespace BillMapper {

// Texts stored are cut to what the record columns hold, in GB18030 bytes: 收支类别 VARCHAR(30),
// 收支账户 VARCHAR(50), 经手人 VARCHAR(30). 备注 is a TEXT column without a size; a remark made of
// a bill's texts is cut at 200 bytes so one long item name does not fill the list's row.
inline constexpr int kCategoryBytes = 30;
inline constexpr int kAccountBytes = 50;
inline constexpr int kHandlerBytes = 30;
inline constexpr int kRemarkBytes = 200;

// The category of a row no rule or default names; the row is marked 需确认.
inline const QString kUncategorised = QStringLiteral("未分类");
// The category and remark of a WeChat withdrawal's service fee, when the ledger's list has
// nothing nearer.
inline const QString kFeeCategory = QStringLiteral("手续费");
inline const QString kWithdrawalFeeRemark = QStringLiteral("零钱提现服务费");
// The remark of a refund.
inline const QString kRefundRemark = QStringLiteral("退款");

struct Settings {
    QList<ImportRule> rules;
    // Payment method (as the bill writes it, first part of a combination) → 收支账户.
    QHash<QString, QString> accounts;
    // The ledger's category list: a wallet category of the same name is taken as it is.
    QStringList ledgerCategories;
    // The 收支账户 of a generic table's row whose payment method is neither mapped nor remembered
    // (the first of the ledger's account list).
    QString defaultAccount;
};

// The default 收支账户 of a source when the payment method is not in the remembered map:
// "支付宝", "微信零钱", "京东钱包", "美团钱包", "银行卡" for banks, OFX and QIF, empty for a
// generic table.
QString defaultAccount(BillSource source);

// The payment method's key in the remembered map: the first part of a combination
// ("花呗&红包" → "花呗"), blanks trimmed.
QString methodKey(const QString& method);

// The text cut to at most maxBytes GB18030 bytes, after the last whole character that fits.
QString cutToBytes(const QString& text, int maxBytes);

// One candidate per bill row, in the bill's order: own-account moves and other 不计收支 rows,
// closed trades and unreadable rows unticked; refunds paired with their purchase (by the id the
// refund's id starts with, else the merchant id) and made income in the purchase's category with
// the remark "退款 · merchant · item"; a bank or OFX statement row naming a wallet (支付宝, 财付通,
// 微信支付, 美团支付) marked 疑似重复 and unticked; a generic table's row of no money is 不计收支
// and unticked, and its 收支账户 is the remembered account of its payment method, else the method
// itself, else the settings' default; any other row dated before 1970 or more than a year ahead,
// or of no money (0.00, "-0.00"), marked 需确认 and unticked with the doubt as the bill row's
// problem. The service fee of a WeChat withdrawal (零钱提现, 备注 "服务费¥0.10") follows it as an
// expense of its own. Nothing is looked up in the ledger here (see ImportLedger::markDuplicates).
// The bill is taken by value: its rows move into the candidates.
ImportCandidates map(BillReadResult bill, const Settings& settings);

// "记住这个分类": the rule a corrected row makes — its counterparty (its item when it names none)
// as the keyword, its category, no amount range.
ImportRule ruleFromRow(const ImportCandidate& candidate);

// Gives the rule's category to the rows still 需确认 that it matches (they become 新); the rows
// the user has seen categorised, and those in doubt for their date or amount, are left as they
// are. Returns the rows changed.
QList<int> applyRule(ImportCandidates& candidates, const ImportRule& rule);

}  // namespace BillMapper
