/*
 * Keeps the import preferences in one JSON object with a member each for rules, accounts and
 * mappings. load() reads it into a fresh ImportPreferences, where a part that is absent or of
 * another JSON type comes out empty; save() builds the same shape and replaces the file. Both
 * share the key constants and fieldKey(), so they must change together. addRule() changes memory
 * alone and needs a save() to last.
 */
#include "core/import/ImportPreferences.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

// The preferences file stays small; a larger one is not read (it was not written by this program).
constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

const QString kRules = QStringLiteral("rules");
const QString kAccounts = QStringLiteral("accounts");
const QString kMappings = QStringLiteral("mappings");

// The enumerator's number is the key in the file, so renumbering BillField would attach remembered
// columns to other fields.
QString fieldKey(BillField field) {
    return QString::number(static_cast<int>(field));
}

}  // namespace

// dataDir must end in a separator, as the name is simply appended: "data/" gives
// "data/import.json".
QString ImportPreferences::filePath(const QString& dataDir) {
    return dataDir + QStringLiteral("import.json");
}

ImportPreferences ImportPreferences::load(const QString& dataDir) {
    ImportPreferences preferences;
    QFile file(filePath(dataDir));
    // A missing file has size 0, so it passes the size test and then fails to open.
    if (file.size() > kMaxFileBytes || !file.open(QIODevice::ReadOnly)) {
        return preferences;
    }
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    for (const QJsonValue& value : root.value(kRules).toArray()) {
        const QJsonObject object = value.toObject();
        ImportRule rule;
        rule.keyword = object.value(QStringLiteral("keyword")).toString();
        rule.category = object.value(QStringLiteral("category")).toString();
        rule.account = object.value(QStringLiteral("account")).toString();
        // A bound is set only when its key is present, so an absent minimum stays distinct from a
        // minimum of 0.
        if (object.contains(QStringLiteral("min"))) {
            rule.minAmount = object.value(QStringLiteral("min")).toDouble();
        }
        if (object.contains(QStringLiteral("max"))) {
            rule.maxAmount = object.value(QStringLiteral("max")).toDouble();
        }
        if (!rule.keyword.isEmpty() && !rule.category.isEmpty()) {
            preferences.rules.append(rule);
        }
    }
    const QJsonObject accounts = root.value(kAccounts).toObject();
    for (auto it = accounts.begin(); it != accounts.end(); ++it) {
        preferences.accounts.insert(it.key(), it.value().toString());
    }
    const QJsonObject mappings = root.value(kMappings).toObject();
    for (auto it = mappings.begin(); it != mappings.end(); ++it) {
        ColumnMapping mapping;
        const QJsonObject columns = it.value().toObject();
        for (BillField field : allBillFields()) {
            const QString column = columns.value(fieldKey(field)).toString();
            if (!column.isEmpty()) {
                mapping.columns.insert(field, column);
            }
        }
        preferences.mappings.insert(it.key(), mapping);
    }
    return preferences;
}

bool ImportPreferences::save(const QString& dataDir) const {
    QJsonArray ruleArray;
    for (const ImportRule& rule : rules) {
        QJsonObject object{{QStringLiteral("keyword"), rule.keyword},
                           {QStringLiteral("category"), rule.category}};
        if (!rule.account.isEmpty()) {
            object.insert(QStringLiteral("account"), rule.account);
        }
        if (rule.minAmount) {
            object.insert(QStringLiteral("min"), *rule.minAmount);
        }
        if (rule.maxAmount) {
            object.insert(QStringLiteral("max"), *rule.maxAmount);
        }
        ruleArray.append(object);
    }
    QJsonObject accountObject;
    for (auto it = accounts.cbegin(); it != accounts.cend(); ++it) {
        accountObject.insert(it.key(), it.value());
    }
    QJsonObject mappingObject;
    for (auto it = mappings.cbegin(); it != mappings.cend(); ++it) {
        QJsonObject columns;
        for (auto column = it.value().columns.cbegin(); column != it.value().columns.cend();
             ++column) {
            columns.insert(fieldKey(column.key()), column.value());
        }
        mappingObject.insert(it.key(), columns);
    }
    const QJsonObject root{
        {kRules, ruleArray}, {kAccounts, accountObject}, {kMappings, mappingObject}};
    QSaveFile file(filePath(dataDir));
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    // The result of write() needs no test here: QSaveFile remembers a write error, and commit()
    // then returns false and leaves the old file in place.
    file.write(QJsonDocument(root).toJson());
    return file.commit();
}

void ImportPreferences::addRule(const ImportRule& rule) {
    // Category and account are not compared: a new "tea" rule without bounds replaces the older
    // "tea" rule without bounds, while one with a minimum of 10 stays beside it. Two unset bounds
    // count as equal.
    rules.removeIf([&](const ImportRule& old) {
        return old.keyword == rule.keyword && old.minAmount == rule.minAmount &&
               old.maxAmount == rule.maxAmount;
    });
    rules.prepend(rule);
}
