#pragma once

#include <QByteArray>
#include <QString>

// A ZIP archive holding one bill, as banks and wallets send them by mail (often with a password):
// the bill is unpacked into memory, never onto the disk. A workbook (XLSX) is a ZIP archive too
// and is no archive here.
namespace BillArchive {

enum class State {
    NotArchive,     // a workbook, or bytes that are no ZIP archive: read as they are
    Unpacked,       // bytes holds the bill
    NeedsPassword,  // the bill is encrypted and no password was given
    WrongPassword,  // the password given does not open it
    Refused,        // problem says why
};

struct Result {
    State state = State::NotArchive;
    QByteArray bytes;
    QString problem;
};

// The one file of the archive (folders and the __MACOSX resource files of a Mac left out),
// opened with password when it is encrypted (the traditional PKWARE encryption), at most maxBytes
// unpacked.
Result unpack(const QByteArray& archive, const QString& password, qint64 maxBytes);

}  // namespace BillArchive
