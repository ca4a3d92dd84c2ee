#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "core/import/CategoryRules.h"

// The remembered category rules as the 分类规则 window edits them: one row of texts per rule —
// 关键字, 最小金额, 最大金额, 收支类别, 收支账户 — and back.
namespace RuleTexts {

inline constexpr int kKeyword = 0;
inline constexpr int kMinAmount = 1;
inline constexpr int kMaxAmount = 2;
inline constexpr int kCategory = 3;
inline constexpr int kAccount = 4;
inline constexpr int kColumnCount = 5;

// The texts of a rule: amounts as the list shows them, "" for no bound.
QStringList textsOf(const ImportRule& rule);

struct Parsed {
    QList<ImportRule> rules;
    QString problem;  // "" when every row reads; else what to tell the user of the first bad one
};

// The rules of the rows, in order; rows left wholly empty are none. A rule needs its keyword and
// category; an amount bound is empty or a number not below 0, the least not above the most.
Parsed parse(const QList<QStringList>& rows);

}  // namespace RuleTexts
