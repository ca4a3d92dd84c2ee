#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// A temporary program folder for a test; start-up makes its data folder inside it.
class TempProgramDir {
public:
    TempProgramDir() : m_dir(QStringLiteral("/tmp/orlwen-test-XXXXXX")) {}
    QString path() const { return m_dir.path(); }
    QString executable() const { return m_dir.path() + QStringLiteral("/orlwen-ledger"); }
    // The data folder, with a trailing "/".
    QString dataDir() const { return m_dir.path() + QStringLiteral("/data/"); }

    // Writes a file of the data folder whole, making the folder first.
    void writeData(const QString& name, const QByteArray& bytes) const {
        QDir().mkpath(dataDir());
        QFile file(dataDir() + name);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(bytes);
        }
    }
    // A file of the data folder whole; empty when it cannot be read.
    QByteArray readData(const QString& name) const {
        QFile file(dataDir() + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
};
