#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The bill files of tests/fixtures/import (written by make_fixtures.py there; every name, number
// and id in them is made up).
inline QString billFixture(const QString& name) {
    return QStringLiteral(FIXTURES_DIR "/import/") + name;
}

inline QByteArray billFixtureBytes(const QString& name) {
    QFile file(billFixture(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
