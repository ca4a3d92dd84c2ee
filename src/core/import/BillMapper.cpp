#include "core/import/BillMapper.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <vector>

#include "core/export/Gb18030Table.h"
#include "core/text/Gb18030.h"
#include "core/text/TextFormats.h"

namespace BillMapper {

namespace {

// Bytes a character takes at most in GB18030.
constexpr int kMaxCharBytes = 4;

// What a row is by the bill's own wording; map turns it into a CandidateStatus. The two are not
// one to one: OwnTransfer and an Ordinary row with a neutral direction both become Neutral.
enum class Kind { Ordinary, OwnTransfer, Closed, Refund, YieldIncome };

// Bill dates before this year are taken for a fault of the file, as are dates more than a year
// ahead of today.
constexpr int kEarliestYear = 1970;

// Why a row that reads is still no record to store unseen: a date no bill can hold (99991231)
// or no money at all ("-0.00"); "" for none.
QString doubtOf(const BillRow& row) {
    const QDate date = row.time.date();
    if (date.year() < kEarliestYear || date > QDate::currentDate().addYears(1)) {
        return QStringLiteral("交易日期不合常理：") +
               row.time.toString(QStringLiteral("yyyy-MM-dd"));
    }
    if (row.amount == 0) {
        return QStringLiteral("金额为0");
    }
    return QString();
}

// True when one of the texts holds one of the words.
bool containsAny(std::initializer_list<const QString*> texts,
                 std::initializer_list<QStringView> words) {
    for (const QString* text : texts) {
        for (QStringView word : words) {
            if (text->contains(word)) {
                return true;
            }
        }
    }
    return false;
}

// The first test that fits decides, so the order matters. Refunds come first, so that a refund
// whose trade is also closed is not dropped as Closed. Yield comes before own transfers, so that
// earned money stays income even where the text also speaks of moving money into 余额宝.
Kind alipayKind(const BillRow& row) {
    const std::initializer_list<const QString*> both{&row.counterparty, &row.item};
    if (row.category == QStringLiteral("退款") || row.item.startsWith(QStringLiteral("退款-")) ||
        row.status == QStringLiteral("退款成功")) {
        return Kind::Refund;
    }
    // 交易关闭 alone is not enough: a closed trade with both a direction other than Neutral and a
    // payment method goes on to the tests below.
    if (row.status == QStringLiteral("交易关闭") &&
        (row.direction == BillDirection::Neutral || row.method.isEmpty())) {
        return Kind::Closed;  // closed before anything was paid
    }
    if (containsAny(both, {u"收益发放"})) {
        return Kind::YieldIncome;  // 不计收支 in the bill, but money earned
    }
    // The two words of a pair may stand in different fields: the counterparty "余额宝" with the item
    // "转入" is a transfer just as one text holding both would be.
    if ((containsAny(both, {u"余额宝"}) && containsAny(both, {u"转入", u"转出"})) ||
        row.item.startsWith(QStringLiteral("充值-")) ||
        row.item.startsWith(QStringLiteral("提现-")) ||
        row.category == QStringLiteral("信用借还") || row.status == QStringLiteral("还款成功") ||
        (containsAny(both, {u"花呗"}) && containsAny(both, {u"还款"})) ||
        containsAny({&row.item}, {u"-买入", u"-卖出"})) {
        return Kind::OwnTransfer;
    }
    return Kind::Ordinary;
}

// Refund is tested before the status, so a row whose type ends in "-退款" stays a refund whatever
// its status says.
Kind weChatKind(const BillRow& row) {
    if (row.category.endsWith(QStringLiteral("-退款"))) {
        return Kind::Refund;
    }
    if (row.status.contains(QStringLiteral("失败")) || row.status == QStringLiteral("对方已退还")) {
        return Kind::Closed;
    }
    static const QStringList ownTypes{QStringLiteral("零钱充值"), QStringLiteral("零钱提现"),
                                      QStringLiteral("信用卡还款"), QStringLiteral("购买理财通")};
    // The 零钱通 types are matched by their beginning because more text may follow, as in
    // "转入零钱通-来自零钱"; the types in the list must match whole.
    if (ownTypes.contains(row.category) || row.category.startsWith(QStringLiteral("转入零钱通")) ||
        row.category.startsWith(QStringLiteral("零钱通转出"))) {
        return Kind::OwnTransfer;
    }
    return Kind::Ordinary;
}

// A statement row moving money between the holder's own accounts: a card repaid (自动还款,
// 人民币自动转帐还款, 掌上生活还款), a move between accounts (账户互转, 本人转账), or money to or
// from the holder by name.
bool isOwnMove(const BillRow& row, const QString& holder) {
    if (containsAny({&row.item, &row.counterparty, &row.remark},
                    {u"还款", u"还信用卡", u"账户互转", u"本人转账", u"本人转帐", u"同名转账",
                     u"同名转帐", u"卡卡转账", u"卡卡转帐"})) {
        return true;
    }
    return !holder.isEmpty() && row.counterparty.trimmed() == holder;
}

Kind kindOf(const BillRow& row, BillSource source, const QString& holder) {
    switch (source) {
        case BillSource::Alipay:
            return alipayKind(row);
        case BillSource::WeChat:
            return weChatKind(row);
        case BillSource::Qif:
            // "[Account]" as the category is a transfer to another of the user's accounts.
            return row.category.startsWith(u'[') ? Kind::OwnTransfer : Kind::Ordinary;
        case BillSource::Bank:
        case BillSource::Ofx:
        case BillSource::Generic:
            return isOwnMove(row, holder) ? Kind::OwnTransfer : Kind::Ordinary;
        case BillSource::JD:
            // Refunds, full refunds, own-money moves and pay-later rows are 不计收支 in the bill;
            // a partial refund is already taken off its purchase.
            return Kind::Ordinary;
        case BillSource::Meituan:
            return row.category == kRefundRemark ? Kind::Refund : Kind::Ordinary;
    }
    return Kind::Ordinary;
}

// Used for bank rows only: a payment made through a wallet can also stand in the wallet's own
// bill, and importing both would count it twice.
bool namesWallet(const BillRow& row) {
    return containsAny({&row.counterparty, &row.item, &row.remark},
                       {u"支付宝", u"财付通", u"微信支付", u"美团支付"});
}

QString sourceTag(BillSource source) {
    switch (source) {
        case BillSource::Alipay:
            return QStringLiteral("alipay");
        case BillSource::WeChat:
            return QStringLiteral("wechat");
        case BillSource::Bank:
            return QStringLiteral("bank");
        case BillSource::Ofx:
            return QStringLiteral("ofx");
        case BillSource::Qif:
            return QStringLiteral("qif");
        case BillSource::Generic:
            return QStringLiteral("table");
        case BillSource::JD:
            return QStringLiteral("jd");
        case BillSource::Meituan:
            return QStringLiteral("meituan");
    }
    return QString();
}

// "counterparty · item · remark", leaving out empty and repeated parts; built in one text.
QString remarkOf(const BillRow& row) {
    const QString* parts[] = {&row.counterparty, &row.item, &row.remark};
    const QStringView separator = u" · ";
    QString remark;
    remark.reserve(row.counterparty.size() + row.item.size() + row.remark.size() +
                   2 * separator.size());
    // Each part is compared whole with the parts before it: "A", "A", "B" gives "A · B", but "A"
    // and "A shop" are both kept.
    for (int i = 0; i < 3; ++i) {
        const QString& part = *parts[i];
        bool repeated = false;
        for (int j = 0; j < i; ++j) {
            repeated = repeated || *parts[j] == part;
        }
        if (part.isEmpty() || repeated) {
            continue;
        }
        if (!remark.isEmpty()) {
            remark += separator;
        }
        remark += part;
    }
    return remark;
}

// "退款 · merchant · item": a refund keeps what it gives back money for; the wallets' "退款-"
// before the item is left out.
QString refundRemark(const BillRow& row) {
    BillRow named = row;
    if (named.item.startsWith(QStringLiteral("退款-"))) {
        named.item = named.item.mid(3);
    }
    if (named.item == kRefundRemark) {
        named.item.clear();
    }
    named.remark.clear();
    const QString rest = remarkOf(named);
    return rest.isEmpty() ? kRefundRemark : kRefundRemark + QStringLiteral(" · ") + rest;
}

// The id part before the refund's suffix: Alipay numbers a refund "<purchase id>_<suffix>".
QString idStem(const QString& id) {
    // Cuts at the first underscore: "1001_7" and "1001_7_2" both give "1001". An id without an
    // underscore, or starting with one, is returned whole, so a non-empty id never yields an empty
    // stem.
    const qsizetype underscore = id.indexOf(u'_');
    return underscore > 0 ? id.left(underscore) : id;
}

// The service fee a WeChat withdrawal notes in its remark ("服务费¥0.10"); 0 when none.
double withdrawalFee(const BillRow& row) {
    if (row.category != QStringLiteral("零钱提现")) {
        return 0;
    }
    static const QRegularExpression fee(QStringLiteral("服务费\\s*[¥￥]?\\s*(\\d+(?:\\.\\d+)?)"));
    const QRegularExpressionMatch match = fee.match(row.remark);
    return match.hasMatch() ? match.captured(1).toDouble() : 0;
}

// The fee of a withdrawal as an expense of its own, in the ledger's category nearest to 手续费.
ImportCandidate feeCandidate(const ImportCandidate& withdrawal, double fee,
                             const QStringList& ledgerCategories) {
    ImportCandidate c;
    c.bill = withdrawal.bill;
    c.bill.amount = fee;
    c.bill.direction = BillDirection::Expense;
    c.bill.item = kWithdrawalFeeRemark;
    c.bill.problem.clear();
    c.derived = true;
    c.time = withdrawal.time;
    c.account = withdrawal.account;
    c.expense = fee;
    c.remark = kWithdrawalFeeRemark;
    c.billKey = withdrawal.billKey + QStringLiteral(":fee");
    QString category = CategoryRules::nearestInList(kFeeCategory, ledgerCategories);
    if (category.isEmpty()) {
        category = CategoryRules::nearestInList(QStringLiteral("服务费"), ledgerCategories);
    }
    c.category = cutToBytes(category.isEmpty() ? kFeeCategory : category, kCategoryBytes);
    return c;
}

}  // namespace

QString defaultAccount(BillSource source) {
    switch (source) {
        case BillSource::Alipay:
            return QStringLiteral("支付宝");
        case BillSource::WeChat:
            return QStringLiteral("微信零钱");
        case BillSource::Bank:
        case BillSource::Ofx:
        case BillSource::Qif:
            return QStringLiteral("银行卡");
        case BillSource::JD:
            return QStringLiteral("京东钱包");
        case BillSource::Meituan:
            return QStringLiteral("美团钱包");
        case BillSource::Generic:
            break;
    }
    return QString();
}

// The blanks are trimmed after the cut, so "花呗 &红包" also gives "花呗". map looks accounts up by this
// form, so the keys of Settings::accounts must be in it as well.
QString methodKey(const QString& method) {
    const qsizetype amp = method.indexOf(u'&');
    return (amp >= 0 ? method.left(amp) : method).trimmed();
}

QString cutToBytes(const QString& text, int maxBytes) {
    // A quick way out for short texts, counting four bytes for each UTF-16 unit. With a limit of
    // 30, seven units (28 at most) are returned untouched; eight (32 at most) go through the
    // encoder even if they would fit.
    if (text.size() * kMaxCharBytes <= maxBytes) {
        return text;
    }
    std::vector<char> bytes(
        static_cast<size_t>(std::min<qsizetype>(maxBytes, text.size() * kMaxCharBytes)));
    // The encoder is given the limit and returns the bytes it wrote; decoding just those gives the
    // shortened text.
    const qsizetype length = Gb18030Table::instance().encode(text, bytes.data(), maxBytes);
    return fromGb18030(QByteArray(bytes.data(), length));
}

ImportCandidates map(BillReadResult bill, const Settings& settings) {
    ImportCandidates candidates;
    candidates.reserve(bill.rows.size());
    const QString tag = sourceTag(bill.source);
    const QString fallbackAccount = defaultAccount(bill.source);
    QHash<QByteArray, int> occurrences;
    std::vector<Kind> kinds;
    kinds.reserve(static_cast<size_t>(bill.rows.size()));

    for (BillRow& billRow : bill.rows) {
        ImportCandidate c;
        c.bill = std::move(billRow);
        const BillRow& row = c.bill;
        const Kind kind =
            row.readable ? kindOf(row, bill.source, bill.holder.trimmed()) : Kind::Ordinary;
        kinds.push_back(kind);

        // The key a later import knows this row by.
        const bool hasId = !row.transactionId.isEmpty() && bill.source != BillSource::Generic &&
                           bill.source != BillSource::Bank && bill.source != BillSource::Qif;
        if (hasId) {
            c.billKey.reserve(tag.size() + bill.account.size() + row.transactionId.size() + 2);
            c.billKey += tag;
            c.billKey += u':';
            if (!bill.account.isEmpty()) {
                c.billKey += bill.account;
                c.billKey += u':';
            }
            c.billKey += row.transactionId;
        } else {
            const QString content = QStringList{dateTimeText(row.time),
                                                QString::number(static_cast<int>(row.direction)),
                                                plainAmountText(row.amount),
                                                row.counterparty,
                                                row.item,
                                                row.remark,
                                                bill.account,
                                                row.readable ? QString() : row.rawLine}
                                        .join(QChar(0x1F));
            const QByteArray digest =
                QCryptographicHash::hash(content.toUtf8(), QCryptographicHash::Sha1).toHex();
            // Two identical rows of one bill (two coffees at one minute) are two records.
            const int seen = occurrences.value(digest);
            occurrences.insert(digest, seen + 1);
            c.billKey = tag + QStringLiteral(":hash:") + QString::fromLatin1(digest) + u'#' +
                        QString::number(seen);
        }

        if (!row.readable) {
            c.status = CandidateStatus::Unreadable;
            c.ticked = false;
            c.remark = row.problem;
            candidates.append(std::move(c));
            continue;
        }

        c.time = dateTimeText(row.time);
        c.remark = cutToBytes(remarkOf(row), kRemarkBytes);
        const QString key = methodKey(row.method);
        QString account = settings.accounts.value(key);
        if (account.isEmpty() && bill.source == BillSource::Generic) {
            // A table of the user's own: its payment column names the account.
            account = key.isEmpty() ? settings.defaultAccount : key;
        }
        const ImportRule* rule =
            CategoryRules::firstMatch(settings.rules, row.counterparty, row.item, row.amount);
        if (rule != nullptr && !rule->account.isEmpty()) {
            account = rule->account;  // the user's rule names the account too
        }
        c.account = cutToBytes(account.isEmpty() ? fallbackAccount : account, kAccountBytes);
        if (row.direction == BillDirection::Income || kind == Kind::YieldIncome ||
            kind == Kind::Refund) {
            c.income = row.amount;
        } else {
            c.expense = row.amount;
        }
        QString category =
            CategoryRules::byRules(settings.rules, row.counterparty, row.item, row.amount);
        bool outsideList = false;
        if (category.isEmpty()) {
            const CategoryRules::BillCategory chosen = CategoryRules::byBillCategory(
                kind == Kind::YieldIncome ? QStringLiteral("投资理财") : row.category,
                settings.ledgerCategories);
            category = chosen.category;
            outsideList = !chosen.fromList;
        }
        c.category = cutToBytes(category.isEmpty() ? kUncategorised : category, kCategoryBytes);

        switch (kind) {
            case Kind::Closed:
                c.status = CandidateStatus::Closed;
                c.ticked = false;
                break;
            case Kind::OwnTransfer:
                c.status = CandidateStatus::Neutral;
                c.ticked = false;
                break;
            case Kind::Refund:
                c.status = CandidateStatus::Refund;
                c.remark = cutToBytes(refundRemark(row), kRemarkBytes);
                break;
            case Kind::YieldIncome:
            case Kind::Ordinary:
                if (row.direction == BillDirection::Neutral && kind == Kind::Ordinary) {
                    c.status = CandidateStatus::Neutral;
                    c.ticked = false;
                } else if ((bill.source == BillSource::Bank || bill.source == BillSource::Ofx) &&
                           namesWallet(row)) {
                    c.status = CandidateStatus::SuspectDuplicate;
                    c.ticked = false;
                } else if (category.isEmpty() || outsideList) {
                    c.status = CandidateStatus::NeedsReview;
                }
                break;
        }
        // A row of the user's own table that moved no money is passed over.
        if (c.ticked && bill.source == BillSource::Generic && row.amount == 0) {
            c.status = CandidateStatus::Neutral;
            c.ticked = false;
            c.bill.problem = QStringLiteral("金额为0");
        }
        // A row the user would store unseen is left for the user to look at first.
        if (c.ticked) {
            const QString doubt = doubtOf(c.bill);
            if (!doubt.isEmpty()) {
                c.status = CandidateStatus::NeedsReview;
                c.ticked = false;
                c.bill.problem = doubt;
            }
        }
        // A withdrawal moves the user's own money, but its fee is money spent.
        const double fee = bill.source == BillSource::WeChat && kind == Kind::OwnTransfer
                               ? withdrawalFee(c.bill)
                               : 0;
        candidates.append(std::move(c));
        if (fee > 0) {
            candidates.append(feeCandidate(candidates.last(), fee, settings.ledgerCategories));
            kinds.push_back(Kind::Ordinary);
        }
    }

    // Refunds: paired with the purchase whose id the refund's id starts with, else the purchase
    // of the same merchant order; the refund takes the purchase's category. Only the ids the
    // refunds name are looked for, so a bill without refunds costs nothing here.
    QHash<QString, int> wantedIds;
    QHash<QString, int> wantedMerchants;
    for (int i = 0; i < candidates.size(); ++i) {
        const ImportCandidate& c = candidates.at(i);
        if (kinds[static_cast<size_t>(i)] != Kind::Refund || c.status != CandidateStatus::Refund) {
            continue;
        }
        wantedIds.insert(idStem(c.bill.transactionId), -1);
        if (!c.bill.merchantId.isEmpty()) {
            wantedMerchants.insert(c.bill.merchantId, -1);
            wantedMerchants.insert(idStem(c.bill.merchantId), -1);
        }
    }
    if (wantedIds.isEmpty()) {
        return candidates;
    }
    for (int i = 0; i < candidates.size(); ++i) {
        const ImportCandidate& c = candidates.at(i);
        if (kinds[static_cast<size_t>(i)] == Kind::Refund || c.expense <= 0) {
            continue;
        }
        for (auto [wanted, id] : {std::pair{&wantedIds, &c.bill.transactionId},
                                  std::pair{&wantedMerchants, &c.bill.merchantId}}) {
            const auto found = wanted->find(*id);
            if (!id->isEmpty() && found != wanted->end()) {
                found.value() = i;
            }
        }
    }
    for (int i = 0; i < candidates.size(); ++i) {
        ImportCandidate& c = candidates[i];
        if (kinds[static_cast<size_t>(i)] != Kind::Refund || c.status != CandidateStatus::Refund) {
            continue;
        }
        int purchase = wantedIds.value(idStem(c.bill.transactionId), -1);
        if (purchase < 0 && !c.bill.merchantId.isEmpty()) {
            purchase = wantedMerchants.value(c.bill.merchantId, -1);
            if (purchase < 0) {
                purchase = wantedMerchants.value(idStem(c.bill.merchantId), -1);
            }
        }
        if (purchase >= 0) {
            c.pairedWith = purchase;
            c.category = candidates.at(purchase).category;
            candidates[purchase].pairedWith = i;
        }
    }
    return candidates;
}

// The keyword comes from the bill's own texts rather than from the candidate's remark, because
// applyRule matches against those same fields.
ImportRule ruleFromRow(const ImportCandidate& candidate) {
    ImportRule rule;
    rule.keyword =
        candidate.bill.counterparty.isEmpty() ? candidate.bill.item : candidate.bill.counterparty;
    rule.category = candidate.category;
    return rule;
}

QList<int> applyRule(ImportCandidates& candidates, const ImportRule& rule) {
    QList<int> changed;
    for (int i = 0; i < candidates.size(); ++i) {
        ImportCandidate& c = candidates[i];
        // A row in doubt for its date or amount stays to be confirmed, whatever its category.
        if (c.status != CandidateStatus::NeedsReview || !c.bill.problem.isEmpty() ||
            !rule.matches(c.bill.counterparty, c.bill.item, c.bill.amount)) {
            continue;
        }
        c.category = cutToBytes(rule.category, kCategoryBytes);
        c.status = CandidateStatus::New;
        changed.append(i);
    }
    return changed;
}

}  // namespace BillMapper
