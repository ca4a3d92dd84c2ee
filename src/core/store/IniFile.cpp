#include "core/store/IniFile.h"

#include <QByteArrayList>
#include <QFile>
#include <QSaveFile>

#include <utility>

#include "core/text/Gb18030.h"

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QByteArray();
    }
    return file.readAll();
}

// Lines without their line break; a final line break does not make an empty last line.
QByteArrayList splitLines(const QByteArray& bytes) {
    QByteArrayList lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    for (QByteArray& line : lines) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
    }
    return lines;
}

bool sameName(const QString& a, const QString& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a.at(i).unicode();
        char16_t y = b.at(i).unicode();
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char16_t>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char16_t>(y - 'A' + 'a');
        if (x != y) {
            return false;
        }
    }
    return true;
}

bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QString stripLeadingBlanks(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && isBlank(text.at(i))) {
        ++i;
    }
    return text.mid(i);
}

// A decoded line: section header, key line, or neither.
struct ParsedLine {
    enum Kind { Other, Section, Key } kind = Other;
    QString name;
    QString value;
};

ParsedLine parse(const QByteArray& raw) {
    ParsedLine result;
    const QString line = fromGb18030(raw).trimmed();
    if (line.startsWith(QLatin1Char('[')) && line.contains(QLatin1Char(']'))) {
        result.kind = ParsedLine::Section;
        result.name = line.mid(1, line.indexOf(QLatin1Char(']')) - 1).trimmed();
        return result;
    }
    if (line.startsWith(QLatin1Char(';'))) {
        return result;
    }
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq > 0) {
        result.kind = ParsedLine::Key;
        result.name = line.left(eq).trimmed();
        // Value as written after "=", without the line's own leading blanks; trailing blanks
        // of the raw line are kept (trimmed() above dropped them, so take them from raw).
        const QString full = fromGb18030(raw);
        const qsizetype rawEq = full.indexOf(QLatin1Char('='));
        result.value = stripLeadingBlanks(full.mid(rawEq + 1));
    }
    return result;
}

}  // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

QString IniFile::value(const QString& section, const QString& key, const QString& fallback) const {
    const QByteArrayList lines = splitLines(readAll(m_path));
    bool inSection = false;
    for (const QByteArray& raw : lines) {
        const ParsedLine line = parse(raw);
        if (line.kind == ParsedLine::Section) {
            inSection = sameName(line.name, section);
        } else if (inSection && line.kind == ParsedLine::Key && sameName(line.name, key)) {
            return line.value;
        }
    }
    return fallback;
}

bool IniFile::setValue(const QString& section, const QString& key, const QString& value) const {
    QByteArrayList lines = splitLines(readAll(m_path));
    const QByteArray newLine = toGb18030(key + QLatin1Char('=') + value);

    qsizetype sectionStart = -1;  // index of the section header
    qsizetype insertAt = -1;      // after the last key line of the section
    bool replaced = false;
    for (qsizetype i = 0; i < lines.size() && !replaced; ++i) {
        const ParsedLine line = parse(lines.at(i));
        if (line.kind == ParsedLine::Section) {
            if (sectionStart >= 0) {
                break;  // left our section without finding the key
            }
            if (sameName(line.name, section)) {
                sectionStart = i;
                insertAt = i + 1;
            }
        } else if (sectionStart >= 0 && line.kind == ParsedLine::Key) {
            if (sameName(line.name, key)) {
                lines[i] = newLine;
                replaced = true;
            } else {
                insertAt = i + 1;
            }
        }
    }
    if (!replaced) {
        if (sectionStart >= 0) {
            lines.insert(insertAt, newLine);
        } else {
            lines.append(toGb18030(QLatin1Char('[') + section + QLatin1Char(']')));
            lines.append(newLine);
        }
    }

    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    for (const QByteArray& line : std::as_const(lines)) {
        file.write(line);
        file.write("\r\n");
    }
    return file.commit();
}
