#include "core/store/IniFile.h"

#include <QByteArrayList>
#include <QFile>
#include <QSaveFile>

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <utility>

#include "core/text/Gb18030.h"

namespace {

// Holds an exclusive flock on "<path>.lock" while it lives. flock belongs to the open file, so
// it keeps threads of this program apart as well as other copies of it, and the system drops
// it when a copy is killed.
class WriteLock {
public:
    explicit WriteLock(const QString& path) {
        const QByteArray lockPath = QFile::encodeName(path + QStringLiteral(".lock"));
        m_fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (m_fd < 0) {
            // A lock file of another user: locking needs no write access.
            m_fd = ::open(lockPath.constData(), O_RDONLY | O_CLOEXEC);
        }
        if (m_fd < 0) {
            return;
        }
        int result = 0;
        do {
            result = ::flock(m_fd, LOCK_EX);
        } while (result != 0 && errno == EINTR);
        m_locked = result == 0;
    }
    ~WriteLock() {
        if (m_fd >= 0) {
            ::close(m_fd);  // releases the lock
        }
    }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

    bool isLocked() const { return m_locked; }

private:
    int m_fd = -1;
    bool m_locked = false;
};

bool hasLineBreak(const QString& text) {
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

bool writeWhole(const QString& path, const QByteArrayList& lines) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    for (const QByteArray& line : lines) {
        file.write(line);
        file.write("\r\n");
    }
    return file.commit();
}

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

bool IniFile::isPlainKey(const QString& key) {
    return !key.isEmpty() && key.trimmed() == key && !key.contains(QLatin1Char('=')) &&
           !hasLineBreak(key) && !key.startsWith(QLatin1Char('[')) &&
           !key.startsWith(QLatin1Char(';')) && fromGb18030(toGb18030(key)) == key;
}

QString IniFile::value(const QString& section, const QString& key, const QString& fallback) const {
    if (!isPlainKey(key)) {
        return fallback;
    }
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
    if (!isPlainKey(key) || hasLineBreak(value)) {
        return false;
    }
    const WriteLock lock(m_path);
    if (!lock.isLocked()) {
        return false;
    }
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

    return writeWhole(m_path, lines);
}

bool IniFile::createWith(const QByteArray& bytes) const {
    const WriteLock lock(m_path);
    if (!lock.isLocked() || QFile::exists(m_path)) {
        return false;
    }
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write(bytes);
    return file.commit();
}
