#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include "core/import/BillFileReader.h"
#include "core/import/CategoryRules.h"

// What the import remembers between imports: the user's category rules, the payment methods
// mapped to 收支账户, and the column mappings of generic tables by their header names. Kept in
// "import.json" in the data directory (the choice lists it refers to belong to the installation
// too). A missing or unreadable file is an empty set of preferences.
class ImportPreferences {
public:
    QList<ImportRule> rules;
    QHash<QString, QString> accounts;
    BillFileReader::RememberedMappings mappings;

    static QString filePath(const QString& dataDir);

    static ImportPreferences load(const QString& dataDir);
    // Replaces the file in one step; false when it could not be written.
    bool save(const QString& dataDir) const;

    // A new rule goes before the older ones: the user's latest correction wins.
    void addRule(const ImportRule& rule);
};
