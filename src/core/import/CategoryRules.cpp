/*
 * Chooses a category for a bill row, either from keyword rules or from the category the bill
 * itself gives. Rules are tried in list order and the first that fits decides, so a narrow rule
 * has to stand before a broad one. byBillCategory goes from strict to loose: the same name, a
 * synonym, a name sharing characters, and last a fixed default, with nearestInList doing the
 * looser comparison. Neither path changes the rules or the ledger's list.
 */
#include "core/import/CategoryRules.h"

#include <QHash>
#include <QStringList>

bool ImportRule::matches(const QString& counterparty, const QString& item, double amount) const {
    // Every string contains the empty one, so without this test a rule lacking a keyword would
    // take every row within its amounts.
    if (keyword.isEmpty()) {
        return false;
    }
    if (!counterparty.contains(keyword, Qt::CaseInsensitive) &&
        !item.contains(keyword, Qt::CaseInsensitive)) {
        return false;
    }
    // Both bounds are inclusive and an unset one does not limit: 10 to 50 takes 10.00 and 50.00
    // but not 50.01.
    if (minAmount && amount < *minAmount) {
        return false;
    }
    if (maxAmount && amount > *maxAmount) {
        return false;
    }
    return true;
}

namespace CategoryRules {

// The pointer leads into the caller's list, so it must not outlive the list or be used after the
// list changes. Null means no rule matched.
const ImportRule* firstMatch(const QList<ImportRule>& rules, const QString& counterparty,
                             const QString& item, double amount) {
    for (const ImportRule& rule : rules) {
        if (rule.matches(counterparty, item, amount)) {
            return &rule;
        }
    }
    return nullptr;
}

// An empty result can mean no match or a matching rule with an empty category; firstMatch tells
// the two apart.
QString byRules(const QList<ImportRule>& rules, const QString& counterparty, const QString& item,
                double amount) {
    for (const ImportRule& rule : rules) {
        if (rule.matches(counterparty, item, amount)) {
            return rule.category;
        }
    }
    return QString();
}

// Returns wanted itself if listed, else the name sharing the most characters with it, or an empty
// string when none shares two. For 餐饮美食, 餐饮 shares two and is accepted, while 饮料 shares one and is
// not.
QString nearestInList(const QString& wanted, const QStringList& list) {
    if (wanted.isEmpty()) {
        return QString();
    }
    if (list.contains(wanted)) {
        return wanted;
    }
    constexpr int kFewestShared = 2;
    QString best;
    // One below the minimum, so the strict comparison in the loop both demands two shared
    // characters and keeps the earlier name on a tie.
    int bestShared = kFewestShared - 1;
    for (const QString& name : list) {
        int shared = 0;
        // Order and position do not matter, and a character repeated in wanted counts each time:
        // 爱车养车 scores 2 against 汽车 through 车 alone.
        for (QChar c : wanted) {
            shared += name.contains(c) ? 1 : 0;
        }
        if (shared > bestShared) {
            best = name;
            bestShared = shared;
        }
    }
    return best;
}

namespace {

// The names ledgers give the wallets' categories, nearest first.
const QHash<QString, QStringList>& synonyms() {
    // The order within an entry decides: a ledger holding both 日用 and 购物 gets 日用 for 日用百货.
    static const QHash<QString, QStringList> table{
        {QStringLiteral("餐饮美食"),
         {QStringLiteral("餐饮"), QStringLiteral("饮食"), QStringLiteral("吃饭"),
          QStringLiteral("伙食")}},
        {QStringLiteral("日用百货"),
         {QStringLiteral("日用品"), QStringLiteral("日用"), QStringLiteral("生活用品"),
          QStringLiteral("购物")}},
        {QStringLiteral("交通出行"),
         {QStringLiteral("交通"), QStringLiteral("出行"), QStringLiteral("车费")}},
        {QStringLiteral("服饰装扮"),
         {QStringLiteral("服饰"), QStringLiteral("衣服"), QStringLiteral("服装")}},
        {QStringLiteral("充值缴费"),
         {QStringLiteral("水电燃气"), QStringLiteral("水电通讯"), QStringLiteral("水电费"),
          QStringLiteral("话费"), QStringLiteral("通讯")}},
        {QStringLiteral("医疗健康"),
         {QStringLiteral("医疗"), QStringLiteral("医药"), QStringLiteral("看病")}},
        {QStringLiteral("教育培训"), {QStringLiteral("教育"), QStringLiteral("学习")}},
        {QStringLiteral("文化休闲"),
         {QStringLiteral("娱乐"), QStringLiteral("休闲娱乐"), QStringLiteral("文化")}},
        {QStringLiteral("酒店旅游"), {QStringLiteral("旅游"), QStringLiteral("旅行")}},
        {QStringLiteral("住房物业"),
         {QStringLiteral("住房"), QStringLiteral("房租"), QStringLiteral("物业")}},
        {QStringLiteral("转账红包"),
         {QStringLiteral("红包"), QStringLiteral("人情往来"), QStringLiteral("礼金")}},
        {QStringLiteral("红包"),
         {QStringLiteral("红包"), QStringLiteral("人情往来"), QStringLiteral("礼金")}},
        {QStringLiteral("微信红包"),
         {QStringLiteral("红包"), QStringLiteral("人情往来"), QStringLiteral("礼金")}},
        {QStringLiteral("投资理财"),
         {QStringLiteral("理财收益"), QStringLiteral("理财"), QStringLiteral("投资收益"),
          QStringLiteral("投资")}},
        {QStringLiteral("收入"), {QStringLiteral("其他收入"), QStringLiteral("其它收入")}},
    };
    return table;
}

}  // namespace

// The flag returned with the name is false in one case: a default is proposed that a non-empty
// ledger list has nothing near to. 数码电器 against a list of 餐饮 and 交通 gives 数码 with false; against
// an empty list it gives 数码 with true.
BillCategory byBillCategory(const QString& billCategory, const QStringList& ledgerCategories) {
    if (billCategory.isEmpty()) {
        return {};
    }
    if (ledgerCategories.contains(billCategory)) {
        return {billCategory, true};
    }
    // Synonyms come before shared characters because they can have none in common: 充值缴费 finds 话费
    // here, though only 费 is shared. A category not in the table yields an empty list and falls
    // through.
    for (const QString& synonym : synonyms().value(billCategory)) {
        if (ledgerCategories.contains(synonym)) {
            return {synonym, true};
        }
    }
    // The wallets' own categories, mapped to the short names ledgers use.
    static const QHash<QString, QString> defaults{
        {QStringLiteral("餐饮美食"), QStringLiteral("餐饮")},
        {QStringLiteral("日用百货"), QStringLiteral("日用品")},
        {QStringLiteral("交通出行"), QStringLiteral("交通")},
        {QStringLiteral("服饰装扮"), QStringLiteral("服饰")},
        {QStringLiteral("充值缴费"), QStringLiteral("水电通讯")},
        {QStringLiteral("医疗健康"), QStringLiteral("医疗")},
        {QStringLiteral("教育培训"), QStringLiteral("教育")},
        {QStringLiteral("文化休闲"), QStringLiteral("娱乐")},
        {QStringLiteral("酒店旅游"), QStringLiteral("旅游")},
        {QStringLiteral("住房物业"), QStringLiteral("住房")},
        {QStringLiteral("美容美发"), QStringLiteral("美容")},
        {QStringLiteral("数码电器"), QStringLiteral("数码")},
        {QStringLiteral("家居家装"), QStringLiteral("家居")},
        {QStringLiteral("运动户外"), QStringLiteral("运动")},
        {QStringLiteral("爱车养车"), QStringLiteral("汽车")},
        {QStringLiteral("母婴亲子"), QStringLiteral("育儿")},
        {QStringLiteral("宠物"), QStringLiteral("宠物")},
        {QStringLiteral("公益捐赠"), QStringLiteral("捐赠")},
        {QStringLiteral("转账红包"), QStringLiteral("人情往来")},
        {QStringLiteral("红包"), QStringLiteral("人情往来")},
        {QStringLiteral("微信红包"), QStringLiteral("人情往来")},
        {QStringLiteral("转账"), QStringLiteral("转账")},
        {QStringLiteral("投资理财"), QStringLiteral("理财")},
        {QStringLiteral("收入"), QStringLiteral("其他收入")},
        {QStringLiteral("保险"), QStringLiteral("保险")},
    };
    // Empty for a category the table does not know.
    const QString fixed = defaults.value(billCategory);
    QString nearest = nearestInList(billCategory, ledgerCategories);
    if (nearest.isEmpty()) {
        // The bill's wording is tried first, then the default's. 母婴亲子 shares nothing with a
        // ledger's 育儿, but its default is that very name.
        nearest = nearestInList(fixed, ledgerCategories);
    }
    if (!nearest.isEmpty()) {
        return {nearest, true};
    }
    // Nothing in the ledger came near. An unknown category ends as an empty name with true,
    // leaving the caller to check for emptiness.
    return {fixed, fixed.isEmpty() || ledgerCategories.isEmpty()};
}

}  // namespace CategoryRules
