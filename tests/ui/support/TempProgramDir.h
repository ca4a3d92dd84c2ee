#pragma once

#include <QString>
#include <QTemporaryDir>

// A temporary program folder for a window test; the data folder is made inside it by start-up.
class TempProgramDir {
public:
    TempProgramDir() : m_dir(QStringLiteral("/tmp/orlwen-ui-XXXXXX")) {}
    QString path() const { return m_dir.path(); }
    QString executable() const { return m_dir.path() + QStringLiteral("/orlwen-ledger"); }
    QString dataDir() const { return m_dir.path() + QStringLiteral("/data/"); }

private:
    QTemporaryDir m_dir;
};
