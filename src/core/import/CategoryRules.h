#pragma once

#include <QList>
#include <QString>

#include <optional>

// A rule of the user's: a bill row whose counterparty or item holds the keyword (and whose amount
// lies in the range, when one is given) gets the category.
struct ImportRule {
    QString keyword;
    std::optional<double> minAmount;
    std::optional<double> maxAmount;
    QString category;
    // The 收支账户 the rule also gives, empty for none (the payment method decides).
    QString account;

    bool matches(const QString& counterparty, const QString& item, double amount) const;
};

// How a bill row's category is chosen: the user's rules first (the first that matches wins),
// then the bill's own category through a table of defaults, else none.
namespace CategoryRules {

// The first matching rule; nullptr when none matches.
const ImportRule* firstMatch(const QList<ImportRule>& rules, const QString& counterparty,
                             const QString& item, double amount);

// The category of the first matching rule; empty when none matches.
QString byRules(const QList<ImportRule>& rules, const QString& counterparty, const QString& item,
                double amount);

// The category a bill's own category (Alipay 交易分类, WeChat 交易类型) becomes.
struct BillCategory {
    QString category;  // empty when nothing knows the bill's category
    // False when the ledger's list has categories but none near this one: the category is the
    // fixed table's, outside the list, and the row is to be confirmed.
    bool fromList = true;
};

// The category of the ledger's list for a bill's category: the same name, else the first of its
// synonyms the list has (转账红包 → 红包, 人情往来 …), else the list's name sharing the most
// characters with it or with the fixed table's name for it (at least two); else the fixed
// table's name (充值缴费 → 水电通讯), outside the list.
BillCategory byBillCategory(const QString& billCategory, const QStringList& ledgerCategories);

// The name of the list nearest to wanted: the same name, else the one sharing the most
// characters with it (at least two, the first of equals); empty when none is near.
QString nearestInList(const QString& wanted, const QStringList& list);

}  // namespace CategoryRules
