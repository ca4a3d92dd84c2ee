#pragma once

#include <QByteArray>
#include <QString>

// A small INI reader/writer for the program's GB18030 settings files. Section and key names
// compare without regard to ASCII case, as the platform INI functions do. A write changes one
// key and keeps every other line byte for byte (also lines this program cannot decode).
// Lines that are not "[section]" or "key=value" are ignored when reading.
//
// Two copies of the program may write one file at once: every read-modify-write runs under an
// advisory lock (flock) on the sibling file "<name>.lock", so no write loses another's key.
// The lock file stays in place: removing it would let a waiting writer lock a file that a
// newcomer no longer sees.
class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const { return m_path; }

    // True when "key=value" reads back as this key: not empty, no "=" or line break, no blank at
    // either end, not starting with "[" (a section) or ";" (a comment). Any other name would be
    // read as something else, or could overwrite another key's line.
    static bool isPlainKey(const QString& key);

    // The value of key in section, or fallback when the file, section or key is missing (always
    // for a key that is not plain).
    // Leading blanks of the value are dropped; the rest is kept as written.
    QString value(const QString& section, const QString& key, const QString& fallback) const;

    // Writes one key, creating the file and the section when missing. False when the file
    // cannot be written, and, with nothing written, for a key that is not plain or a value
    // holding a line break.
    bool setValue(const QString& section, const QString& key, const QString& value) const;

    // Writes the whole file from bytes when it does not exist yet; an existing file is left
    // alone. True when the file was written.
    bool createWith(const QByteArray& bytes) const;

private:
    QString m_path;
};
