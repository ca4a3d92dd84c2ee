/*
 * Gives a test a throwaway program folder and puts files into its data folder or reads them back.
 * QTemporaryDir deletes the folder with the object, so the object must outlive whatever uses its
 * paths.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// A temporary program folder; start-up makes its data folder inside it.
struct TempProgram {
    QTemporaryDir dir{QStringLiteral("/tmp/orlwen-core-XXXXXX")};
    QString path() const { return dir.path(); }
    QString exe() const { return dir.path() + QStringLiteral("/orlwen-ledger"); }
    QString data() const { return dir.path() + QStringLiteral("/data/"); }

    void writeData(const QString& name, const QByteArray& bytes) const {
        // QFile creates no missing folders, so this comes before the open.
        QDir().mkpath(data());
        QFile f(data() + name);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    QByteArray readData(const QString& name) const {
        QFile f(data() + name);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
};
