/*
 * Describes which header names stand for which bill fields, for known bill kinds and for tables
 * the user maps by hand. Each built-in layout lists the accepted names per field and the fields a
 * header must have; builtIn() hands them out in the order they are to be tried. For other tables,
 * ColumnMapping::guess proposes a mapping from header names and sample rows, isComplete tells
 * whether it is enough to read a bill, and layout() turns it into the same form as the built-in
 * ones. headerKey gives the text under which a mapping is remembered.
 */
#include "core/import/BillLayout.h"

#include <algorithm>

namespace {

using Names = QHash<BillField, QStringList>;

BillLayout alipayLayout() {
    BillLayout layout;
    layout.source = BillSource::Alipay;
    layout.formatName = QStringLiteral("支付宝账单");
    // The app bill (both column orders since 2021) and the old web bill name the same fields
    // differently in places; the first name found wins.
    layout.names = Names{
        {BillField::Time, {QStringLiteral("交易时间"), QStringLiteral("交易创建时间")}},
        {BillField::Category, {QStringLiteral("交易分类"), QStringLiteral("类型")}},
        {BillField::Counterparty, {QStringLiteral("交易对方")}},
        {BillField::Item, {QStringLiteral("商品说明"), QStringLiteral("商品名称")}},
        {BillField::Direction, {QStringLiteral("收/支")}},
        {BillField::Amount, {QStringLiteral("金额"), QStringLiteral("金额（元）")}},
        {BillField::Method, {QStringLiteral("收/付款方式")}},
        {BillField::Status, {QStringLiteral("交易状态")}},
        {BillField::TransactionId, {QStringLiteral("交易订单号"), QStringLiteral("交易号")}},
        {BillField::MerchantId, {QStringLiteral("商家订单号")}},
        {BillField::Remark, {QStringLiteral("备注")}},
    };
    // Category, Item, Method, MerchantId and Remark are left out, so a bill without those columns
    // can still be recognised.
    layout.required = {BillField::Time,   BillField::Direction,     BillField::Amount,
                       BillField::Status, BillField::TransactionId, BillField::Counterparty};
    return layout;
}

// The amount header is accepted with ASCII or with full-width brackets; the two are different
// characters and would not compare equal.
BillLayout weChatLayout() {
    BillLayout layout;
    layout.source = BillSource::WeChat;
    layout.formatName = QStringLiteral("微信支付账单");
    layout.names = Names{
        {BillField::Time, {QStringLiteral("交易时间")}},
        {BillField::Category, {QStringLiteral("交易类型")}},
        {BillField::Counterparty, {QStringLiteral("交易对方")}},
        {BillField::Item, {QStringLiteral("商品")}},
        {BillField::Direction, {QStringLiteral("收/支")}},
        {BillField::Amount, {QStringLiteral("金额(元)"), QStringLiteral("金额（元）")}},
        {BillField::Method, {QStringLiteral("支付方式")}},
        {BillField::Status, {QStringLiteral("当前状态")}},
        {BillField::TransactionId, {QStringLiteral("交易单号")}},
        {BillField::MerchantId, {QStringLiteral("商户单号")}},
        {BillField::Remark, {QStringLiteral("备注")}},
    };
    // Category is required here and Counterparty is not, the reverse of the Alipay layout. The
    // status and id headers, 当前状态 and 交易单号, also differ from the ones Alipay uses.
    layout.required = {BillField::Time,   BillField::Category, BillField::Direction,
                       BillField::Amount, BillField::Status,   BillField::TransactionId};
    return layout;
}

BillLayout jdLayout() {
    BillLayout layout;
    layout.source = BillSource::JD;
    layout.formatName = QStringLiteral("京东账单");
    layout.names = Names{
        {BillField::Time, {QStringLiteral("交易时间")}},
        {BillField::Counterparty, {QStringLiteral("商户名称")}},
        {BillField::Item, {QStringLiteral("交易说明")}},
        {BillField::Amount, {QStringLiteral("金额")}},
        {BillField::Method, {QStringLiteral("收/付款方式")}},
        {BillField::Status, {QStringLiteral("交易状态")}},
        {BillField::Direction, {QStringLiteral("收/支")}},
        {BillField::Category, {QStringLiteral("交易分类")}},
        {BillField::TransactionId, {QStringLiteral("交易订单号")}},
        {BillField::MerchantId, {QStringLiteral("商家订单号")}},
        {BillField::Remark, {QStringLiteral("备注")}},
    };
    // Most of these headers are Alipay's too. 商户名称 and 交易说明 are the ones no other built-in layout
    // uses, so Counterparty and Item have to stay required to tell this bill apart.
    layout.required = {BillField::Time,         BillField::Counterparty, BillField::Item,
                       BillField::Amount,       BillField::Direction,    BillField::Status,
                       BillField::TransactionId};
    return layout;
}

BillLayout meituanLayout() {
    BillLayout layout;
    layout.source = BillSource::Meituan;
    layout.formatName = QStringLiteral("美团账单");
    // The money that moved is 实付金额; 订单金额 is the price before discounts.
    layout.names = Names{
        {BillField::Time, {QStringLiteral("交易创建时间")}},
        {BillField::Category, {QStringLiteral("交易类型")}},
        {BillField::Item, {QStringLiteral("订单标题")}},
        {BillField::Direction, {QStringLiteral("收/支")}},
        {BillField::Method, {QStringLiteral("支付方式")}},
        {BillField::Amount, {QStringLiteral("实付金额")}},
        {BillField::TransactionId, {QStringLiteral("交易单号")}},
        {BillField::MerchantId, {QStringLiteral("商家单号")}},
        {BillField::Remark, {QStringLiteral("备注")}},
    };
    // There is no status or counterparty column in this layout, so neither can be required. 订单标题
    // and 实付金额 are names that only this layout uses.
    layout.required = {BillField::Time, BillField::Item, BillField::Direction, BillField::Amount,
                       BillField::TransactionId};
    return layout;
}

// Date and time of day come in two columns here: 交易时间 is mapped to TimeOfDay, whereas the Alipay,
// WeChat and JD layouts map the same header to Time. Money also comes in two columns, 支出 and 收入,
// so there is no Amount or Direction.
BillLayout ccbLayout() {
    BillLayout layout;
    layout.source = BillSource::Bank;
    layout.formatName = QStringLiteral("银行对账单");
    layout.names = Names{
        {BillField::Date, {QStringLiteral("交易日期")}},
        {BillField::TimeOfDay, {QStringLiteral("交易时间")}},
        {BillField::Expense, {QStringLiteral("支出")}},
        {BillField::Income, {QStringLiteral("收入")}},
        {BillField::Item, {QStringLiteral("摘要")}},
        {BillField::Counterparty, {QStringLiteral("对方户名")}},
        {BillField::Remark, {QStringLiteral("交易地点")}},
    };
    // TimeOfDay is not required: a statement with dates alone is still accepted.
    layout.required = {BillField::Date, BillField::Expense, BillField::Income, BillField::Item};
    return layout;
}

// Like ccbLayout, with separate income and expense columns, but their headers come in two
// wordings, 记账金额 and 交易金额, and there is no time of day. The amount headers are what separates the
// two layouts, since 交易日期, 摘要 and 对方户名 appear in both.
BillLayout icbcLayout() {
    BillLayout layout;
    layout.source = BillSource::Bank;
    layout.formatName = QStringLiteral("银行对账单");
    layout.names = Names{
        {BillField::Date, {QStringLiteral("交易日期")}},
        {BillField::Income, {QStringLiteral("记账金额(收入)"), QStringLiteral("交易金额(收入)")}},
        {BillField::Expense, {QStringLiteral("记账金额(支出)"), QStringLiteral("交易金额(支出)")}},
        {BillField::Item, {QStringLiteral("摘要")}},
        {BillField::Remark, {QStringLiteral("交易场所")}},
        {BillField::Counterparty, {QStringLiteral("对方户名")}},
    };
    layout.required = {BillField::Date, BillField::Income, BillField::Expense, BillField::Item};
    return layout;
}

}  // namespace

const QList<BillLayout>& BillLayout::builtIn() {
    // JD's header holds every column Alipay's old app bill requires but 交易对方: Alipay is tried
    // first and does not take it.
    static const QList<BillLayout> layouts{alipayLayout(),  weChatLayout(), jdLayout(),
                                           meituanLayout(), icbcLayout(),   ccbLayout()};
    // The list is built once and shared. BillFileReader copies it before appending the user's
    // mappings, so those come after the built-in layouts.
    return layouts;
}

bool ColumnMapping::isComplete() const {
    // A field that is absent and one mapped to an empty name count alike as not set.
    const auto has = [this](BillField field) { return !columns.value(field).isEmpty(); };
    // A bill row needs a moment and a sum. TimeOfDay alone does not do, as it has no date; one of
    // Income and Expense is enough. So Date with Expense is complete, and Time with Item is not.
    // BillFileReader skips mappings that fail this.
    const bool when = has(BillField::Time) || has(BillField::Date);
    const bool howMuch =
        has(BillField::Amount) || has(BillField::Income) || has(BillField::Expense);
    return when && howMuch;
}

BillLayout ColumnMapping::layout() const {
    BillLayout layout;
    layout.source = BillSource::Generic;
    layout.formatName = QStringLiteral("表格账单");
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        if (!it.value().isEmpty()) {
            layout.names.insert(it.key(), {it.value()});
            // Every column the user set becomes required, including optional ones such as Remark,
            // so the mapping is bound to tables that have all of them.
            layout.required.append(it.key());
        }
    }
    return layout;
}

QString ColumnMapping::headerKey(const QStringList& headerNames) {
    QStringList names;
    for (const QString& name : headerNames) {
        // Empty header cells are dropped, so "日期", "", "金额" and "日期", "金额" share the key "日期|金额".
        // Order and spelling still count. Changing how the key is built would stop mappings stored
        // under earlier keys from being found.
        if (!name.isEmpty()) {
            names.append(name);
        }
    }
    return names.join(u'|');
}

namespace {

// The column whose sample values are all directions, and at least one of them 收入 or 支出.
int directionColumn(const QStringList& headerNames, const QList<QStringList>& sampleRows) {
    // The order matters: the first two entries are the ones tested below as real income or
    // expense.
    static const QStringList directions{QStringLiteral("收入"), QStringLiteral("支出"),
                                        QStringLiteral("不计收支"), QStringLiteral("/")};
    for (int column = 0; column < headerNames.size(); ++column) {
        if (headerNames.at(column).isEmpty()) {
            continue;
        }
        bool all = true;
        bool money = false;
        for (const QStringList& row : sampleRows) {
            // value() gives an empty string for a row shorter than the header, which then counts
            // as blank.
            const QString value = row.value(column).trimmed();
            if (value.isEmpty()) {
                // A blank says nothing for or against the column.
                continue;
            }
            all = all && directions.contains(value);
            money = money || value == directions.at(0) || value == directions.at(1);
        }
        // A column with only blanks keeps all true, and one holding nothing but "/" does too;
        // money rules both out. 收入, "/" and a blank together qualify.
        if (all && money) {
            return column;
        }
    }
    return -1;
}

}  // namespace

ColumnMapping ColumnMapping::guess(const QStringList& headerNames,
                                   const QList<QStringList>& sampleRows) {
    ColumnMapping mapping;
    // Header names already given to a field, so that one column does not serve two. It goes by
    // name: columns with the same header are used up together.
    QStringList used;
    // Values are looked at before names. A column headed 金额类型 holding 收入 and 支出 is thereby taken
    // as the direction, and the 金额 hint further down cannot claim it as the amount.
    const int direction = directionColumn(headerNames, sampleRows);
    if (direction >= 0) {
        mapping.columns.insert(BillField::Direction, headerNames.at(direction));
        used.append(headerNames.at(direction));
    }
    // Tried from top to bottom, so narrower words must come before wider ones. With 交易日期, 收入金额,
    // 支出金额 and 摘要, Income and Expense take their columns first, and Amount, whose word 金额 is in
    // both names, finds nothing left. If Amount stood earlier, it would take 收入金额.
    const struct {
        BillField field;
        QStringList words;
    } hints[] = {
        {BillField::Time, {QStringLiteral("时间"), QStringLiteral("日期")}},
        {BillField::Direction, {QStringLiteral("收/支"), QStringLiteral("收支")}},
        {BillField::Income, {QStringLiteral("收入")}},
        {BillField::Expense, {QStringLiteral("支出")}},
        {BillField::Amount, {QStringLiteral("金额")}},
        {BillField::Counterparty,
         {QStringLiteral("对方"), QStringLiteral("商户"), QStringLiteral("商家")}},
        {BillField::Item, {QStringLiteral("摘要"), QStringLiteral("说明"), QStringLiteral("商品")}},
        {BillField::Method, {QStringLiteral("方式")}},
        {BillField::Remark, {QStringLiteral("备注")}},
    };
    for (const auto& hint : hints) {
        // Keeps the direction found from the sample values from being replaced by a match on the
        // header.
        if (mapping.columns.contains(hint.field)) {
            continue;
        }
        // The leftmost unused header containing one of the words wins, whichever word it is.
        for (const QString& name : headerNames) {
            if (name.isEmpty() || used.contains(name)) {
                continue;
            }
            const bool fits = std::any_of(hint.words.cbegin(), hint.words.cend(),
                                          [&](const QString& word) { return name.contains(word); });
            if (fits) {
                mapping.columns.insert(hint.field, name);
                used.append(name);
                break;
            }
        }
    }
    // Fields without a match are simply absent, so the guess may be incomplete; isComplete()
    // tells.
    return mapping;
}

QString billFieldName(BillField field) {
    // There is no default case, so that a compiler can warn when a new field lacks a name. The
    // empty string after the switch is reached only by a value that has no case.
    switch (field) {
        case BillField::Time:
            return QStringLiteral("交易时间");
        case BillField::Date:
            return QStringLiteral("交易日期");
        case BillField::TimeOfDay:
            return QStringLiteral("时刻");
        case BillField::Direction:
            return QStringLiteral("收/支");
        case BillField::Amount:
            return QStringLiteral("金额");
        case BillField::Income:
            return QStringLiteral("收入金额");
        case BillField::Expense:
            return QStringLiteral("支出金额");
        case BillField::Counterparty:
            return QStringLiteral("交易对方");
        case BillField::Item:
            return QStringLiteral("商品说明");
        case BillField::Method:
            return QStringLiteral("支付方式");
        case BillField::Status:
            return QStringLiteral("交易状态");
        case BillField::Category:
            return QStringLiteral("交易分类");
        case BillField::TransactionId:
            return QStringLiteral("交易单号");
        case BillField::MerchantId:
            return QStringLiteral("商户单号");
        case BillField::Remark:
            return QStringLiteral("备注");
    }
    return QString();
}

QList<BillField> allBillFields() {
    // Holds the same fields in the same order as the cases of billFieldName. A field added to the
    // enum has to be added here by hand, since nothing derives this list from it.
    return {BillField::Time,          BillField::Date,         BillField::TimeOfDay,
            BillField::Direction,     BillField::Amount,       BillField::Income,
            BillField::Expense,       BillField::Counterparty, BillField::Item,
            BillField::Method,        BillField::Status,       BillField::Category,
            BillField::TransactionId, BillField::MerchantId,   BillField::Remark};
}
