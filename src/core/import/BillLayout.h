#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/import/BillRow.h"

// The fields a bill table's columns can hold.
enum class BillField {
    Time,       // date and time in one cell (or a date alone)
    Date,       // the date, when the time of day is in a column of its own
    TimeOfDay,  // the time of day beside Date
    Direction,  // 收入 / 支出 / 不计收支 (or "/")
    Amount,     // the amount; signed when there is no Direction column
    Income,     // an income column of its own (banks)
    Expense,    // an expense column of its own (banks)
    Counterparty,
    Item,
    Method,
    Status,
    Category,
    TransactionId,
    MerchantId,
    Remark,
};

// How one kind of bill table is laid out: for each field the header names that stand for it (the
// first found wins), and the fields without which a row is not of this kind. The header row is
// found by these names, never by its position.
struct BillLayout {
    BillSource source = BillSource::Generic;
    QString formatName;  // shown to the user: "支付宝账单"
    QHash<BillField, QStringList> names;
    QList<BillField> required;

    // The layouts this program knows: the Alipay app bill in its layouts since 2021 and the old
    // web bill, the WeChat Pay bill, the JD and Meituan bills, and the CSV statements of two
    // banks.
    static const QList<BillLayout>& builtIn();
};

// A generic table's columns as the user mapped them: for each field the header name of its
// column. Remembered by the header's column names, so the same kind of file maps itself next time.
struct ColumnMapping {
    QHash<BillField, QString> columns;

    // Usable: a time (or a date) and either an amount or an income or expense column.
    bool isComplete() const;
    // The layout of a generic table with these columns.
    BillLayout layout() const;
    // The key it is remembered by: the header's non-empty names joined by "|".
    static QString headerKey(const QStringList& headerNames);
    // A first guess, for the user to correct; each column is used once. A column whose sample
    // values are all 收入, 支出, 不计收支 (or "/") is the direction, whatever its name; the others
    // by their names ("日期" or "时间" → the time, "收/支" → the direction, "金额" → the amount,
    // "收入" and "支出" → their columns, "对方", "商户" or "商家" → the counterparty, "摘要",
    // "说明" or "商品" → the item, "方式" → the payment method, "备注" → the remark). sampleRows
    // are rows below the header, cells in the header's order.
    static ColumnMapping guess(const QStringList& headerNames,
                               const QList<QStringList>& sampleRows = {});
};

// The field's name as the mapping window and the remembered mappings show it ("交易时间").
QString billFieldName(BillField field);
// Every field, in the order the mapping window lists them.
QList<BillField> allBillFields();
