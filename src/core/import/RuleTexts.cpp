/*
 * Converts import rules to rows of column texts and back. Both directions use the same column
 * constants, so a rule's texts can be edited in a table and parsed again. Parsing stops at the
 * first faulty row and describes it in problem.
 */
#include "core/import/RuleTexts.h"

#include "core/import/BillAmount.h"
#include "core/text/TextFormats.h"

namespace RuleTexts {

QStringList textsOf(const ImportRule& rule) {
    QStringList texts(kColumnCount);
    texts[kKeyword] = rule.keyword;
    // A missing bound becomes an empty text, which parse reads back as no bound.
    texts[kMinAmount] = rule.minAmount ? plainAmountText(*rule.minAmount) : QString();
    texts[kMaxAmount] = rule.maxAmount ? plainAmountText(*rule.maxAmount) : QString();
    texts[kCategory] = rule.category;
    texts[kAccount] = rule.account;
    return texts;
}

Parsed parse(const QList<QStringList>& rows) {
    Parsed parsed;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QStringList& row = rows.at(i);
        // value() gives an empty text for a column the row lacks, so short rows are accepted.
        const auto text = [&row](int column) { return row.value(column).trimmed(); };
        bool empty = true;
        for (int column = 0; column < kColumnCount; ++column) {
            empty = empty && text(column).isEmpty();
        }
        if (empty) {
            continue;
        }
        // Blank rows are skipped but still counted, so the number matches the row's position.
        const QString number = QString::number(i + 1);
        ImportRule rule;
        rule.keyword = text(kKeyword);
        rule.category = text(kCategory);
        rule.account = text(kAccount);
        if (rule.keyword.isEmpty() || rule.category.isEmpty()) {
            parsed.problem = QStringLiteral("第%1条规则缺少关键字或收支类别！").arg(number);
            return parsed;
        }
        for (const auto& [column, bound] :
             {std::pair{kMinAmount, &rule.minAmount}, std::pair{kMaxAmount, &rule.maxAmount}}) {
            if (text(column).isEmpty()) {
                continue;
            }
            const std::optional<double> amount = BillAmount::read(text(column));
            // Zero is a valid bound; a negative one is refused.
            if (!amount || *amount < 0) {
                parsed.problem =
                    QStringLiteral("第%1条规则的金额“%2”无法识别！").arg(number, text(column));
                return parsed;
            }
            *bound = *amount;
        }
        // Equal bounds pass and describe one exact amount.
        if (rule.minAmount && rule.maxAmount && *rule.minAmount > *rule.maxAmount) {
            parsed.problem = QStringLiteral("第%1条规则的最小金额大于最大金额！").arg(number);
            return parsed;
        }
        parsed.rules.append(rule);
    }
    return parsed;
}

}  // namespace RuleTexts
