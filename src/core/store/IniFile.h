#pragma once

#include <QString>

// A small INI reader/writer for the program's GB18030 settings files. Section and key names
// compare without regard to ASCII case, as the platform INI functions do. A write changes one
// key and keeps every other line byte for byte (also lines this program cannot decode).
// Lines that are not "[section]" or "key=value" are ignored when reading.
class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const { return m_path; }

    // The value of key in section, or fallback when the file, section or key is missing.
    // Leading blanks of the value are dropped; the rest is kept as written.
    QString value(const QString& section, const QString& key, const QString& fallback) const;

    // Writes one key, creating the file and the section when missing. False when the file
    // cannot be written.
    bool setValue(const QString& section, const QString& key, const QString& value) const;

private:
    QString m_path;
};
