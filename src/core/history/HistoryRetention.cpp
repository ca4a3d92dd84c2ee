/*
 * Turns the day count kept in the settings into a cutoff for the change history. The text read by
 * daysFromSettings goes through daysFromText, which falls back to kDefaultDays, and pruneOld hands
 * the resulting cutoff to ChangeHistory; isDaysText applies the same test but reports bad text
 * instead of replacing it.
 */
#include "core/history/HistoryRetention.h"

#include <QRegularExpression>

#include "core/history/ChangeHistory.h"
#include "core/startup/AppContext.h"
#include "core/store/SettingsStore.h"

namespace HistoryRetention {

QString settingKey() {
    return QStringLiteral("修改历史保留天数");
}

int daysFromText(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,4}$"));
    const QString trimmed = text.trimmed();
    // One to four digits only, so toInt cannot overflow; "+7" and "7.0" fail here, while "0" and
    // "9999" pass and fall to the range check, giving 180.
    if (!digits.match(trimmed).hasMatch()) {
        return kDefaultDays;
    }
    const int days = trimmed.toInt();
    return days >= kFewestDays && days <= kMostDays ? days : kDefaultDays;
}

bool isDaysText(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,4}$"));
    const QString trimmed = text.trimmed();
    if (!digits.match(trimmed).hasMatch()) {
        return false;
    }
    const int days = trimmed.toInt();
    return days >= kFewestDays && days <= kMostDays;
}

QString keptDaysText(int days) {
    return QStringLiteral("修改历史保留天数应为") + QString::number(kFewestDays) +
           QStringLiteral("到") + QString::number(kMostDays) +
           QStringLiteral("之间的整数，仍保留") + QString::number(days) + QStringLiteral("天。");
}

int daysFromSettings(const SettingsStore& store) {
    return daysFromText(store.readSetting(settingKey(), QString()));
}

int pruneOld(AppContext& context) {
    const int days = daysFromSettings(context.settingsStore());
    return ChangeHistory::prune(context.ledgerDb(), ChangeHistory::cutoffFor(context.now(), days));
}

}  // namespace HistoryRetention
