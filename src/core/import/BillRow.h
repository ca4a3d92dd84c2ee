#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// Which way money went on one row of a bill: 收入, 支出, or 不计收支 (a move the bill itself
// does not count as income or expense: own-account transfers, refunds of some wallets).
enum class BillDirection { Income, Expense, Neutral };

// Where a bill comes from; each source has its own duplicate keys and default account.
enum class BillSource { Alipay, WeChat, Bank, Ofx, Qif, Generic, JD, Meituan };

// One row of a bill in the normalised form every reader gives.
struct BillRow {
    // False for a row the reader could not read (a date or an amount that does not parse): it is
    // still listed, with its raw line and the problem, so no row is dropped silently.
    bool readable = true;
    // Why an unreadable row could not be read; for a row that reads, why it is in doubt (its date
    // or amount, BillMapper::map) or "".
    QString problem;

    QDateTime time;  // wall-clock time as the bill gives it (BillDates::wallClock)
    BillDirection direction = BillDirection::Expense;
    double amount = 0;  // yuan, never negative: the direction carries the sign
    QString counterparty;
    QString item;
    QString method;  // payment method: "招商银行(9876)", "余额宝", "零钱" …
    QString status;  // the bill's own status text: 交易成功, 交易关闭, 已全额退款 …
    QString category;  // the bill's own category or type column (交易分类 / 交易类型 / QIF L)
    QString transactionId;
    QString merchantId;
    QString remark;
    QString rawLine;  // the row as it stands in the file, for display
    int lineNumber = 0;
};

// What reading a bill file gives.
struct BillReadResult {
    // False: the file is no bill this program reads; error says why and rows is empty.
    bool ok = false;
    QString error;  // "无法识别的账单文件：" + the reason
    BillSource source = BillSource::Generic;
    // "支付宝账单", "微信支付账单", "京东账单", "美团账单", "OFX对账单", "QIF账单", "表格账单"
    QString formatName;
    // The number of rows the bill says it holds (共N笔记录); -1 when it does not say.
    int declaredCount = -1;
    QList<BillRow> rows;
    // An account named by the bill (OFX ACCTID, QIF account), part of the duplicate key.
    QString account;
    // The account holder's name as a bank statement's preamble gives it (户名：…), "" when it
    // does not: a row whose counterparty is the holder moves money between own accounts.
    QString holder;
    // The reason of a refusal is the bill's own message (an OFX statement carrying the bank's
    // error), shown as it is, not as a file this program cannot read.
    bool errorFromBill = false;
    // A ZIP archive whose bill is encrypted: the password was not given (or did not open it).
    bool passwordNeeded = false;
    bool passwordWrong = false;
    // A generic table whose columns are not yet mapped: headerNames holds the header row and
    // rows is empty until a mapping is given.
    bool needsMapping = false;
    QStringList headerNames;
    // The first rows below that header, for the guess of the mapping (BillTableReader).
    QList<QStringList> sampleRows;
    // A QIF file whose dates read in more than one order: the orders still possible
    // ("ymd", "mdy", "dmy"); rows are read by the first of them until one is chosen.
    QStringList dateOrders;
};
