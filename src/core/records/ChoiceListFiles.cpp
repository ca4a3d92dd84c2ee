/*
 * Reads choice lists from disk, splits and cleans their text, and writes them back. Reading checks
 * the file's kind and size before opening it, then decodes the bytes and turns every line end into
 * CR LF, because listItems() and cleanListText() split at CR LF alone. writeListText() encodes
 * what it is given without cleaning it, so cleaning has to come first. No state is kept between
 * calls: each one finds its file from the directory and kind passed in.
 */
#include "core/records/ChoiceListFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include "core/text/Gb18030.h"

namespace ChoiceListFiles {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool isBlank(QChar c) {
    return c == u' ' || c == u'\u3000';
}

QString trimBlanks(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text[start])) {
        ++start;
    }
    while (end > start && isBlank(text[end - 1])) {
        --end;
    }
    return text.mid(start, end - start);
}

// CR LF, a lone LF and a lone CR all become CR LF.
QString normaliseLineEnds(const QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            out += kCrLf;
            // The LF of a CR LF pair is skipped, so the pair gives one line end; otherwise
            // "a\r\nb" would gain an empty line.
            if (i + 1 < text.size() && text[i + 1] == u'\n') {
                ++i;
            }
        } else if (c == u'\n') {
            out += kCrLf;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

QStringList kinds() {
    return {kCategories, kAccounts, kHandlers, kRemarks};
}

QString listFilePath(const QString& dataDir, const QString& kind) {
    return dataDir + kind + QStringLiteral(".zqv");
}

ListText readListText(const QString& dataDir, const QString& kind) {
    const QString path = listFilePath(dataDir, kind);
    const QFileInfo info(path);
    if (!info.isFile()) {
        return {};
    }
    if (info.size() > kMaxFileBytes) {
        return {QString(), true};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // One byte more than allowed: a file that grew since its size was read is refused too, and
    // never read whole.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes) {
        return {QString(), true};
    }
    // A file without this mark is decoded as GB18030, even if its bytes would also be valid UTF-8.
    static const QByteArray utf8Bom("\xEF\xBB\xBF");
    const QString text =
        bytes.startsWith(utf8Bom)
            ? QString::fromUtf8(bytes.constData() + utf8Bom.size(), bytes.size() - utf8Bom.size())
            : fromGb18030(bytes);
    return {normaliseLineEnds(text), false};
}

QString tooLargeText(const QString& kind) {
    return kind + QStringLiteral("列表文件过大（超过1MB），无法读取！");
}

QStringList listItems(const QString& text) {
    QStringList items;
    const QStringList lines = (text + kCrLf).split(kCrLf);
    for (const QString& line : lines) {
        if (!line.isEmpty()) {
            items.append(line);
        }
    }
    return items;
}

qsizetype longestLineLength(const QString& text) {
    qsizetype longest = 0;
    qsizetype current = 0;
    for (const QChar c : text) {
        if (c == u'\r' || c == u'\n') {
            current = 0;
        } else {
            longest = qMax(longest, ++current);
        }
    }
    return longest;
}

QString cleanListText(const QString& text) {
    QString cleaned = text;
    cleaned.remove(u'\t');
    // Each pass halves a run of equal line ends, rounding up: 9 line feeds become 5, 3, 2, then 1.
    // Ten passes bring runs of up to 1024 down to one. Consecutive CR LF pairs are untouched here;
    // the loop below drops their empty lines.
    for (int pass = 0; pass < 10; ++pass) {
        cleaned.replace(QStringLiteral("\n\n"), QStringLiteral("\n"));
        cleaned.replace(QStringLiteral("\r\r"), QStringLiteral("\r"));
    }
    cleaned = trimBlanks(cleaned);

    QStringList kept;
    QSet<QString> seen;
    const QStringList lines = (cleaned + kCrLf).split(kCrLf);
    for (const QString& line : lines) {
        if (line.isEmpty() || seen.contains(line)) {
            continue;
        }
        seen.insert(line);
        kept.append(line);
    }
    // Dropping lines can expose new blanks: in "\r\n a" the first trim stops at the CR, and only
    // once the empty line is gone does " a" start the text.
    return trimBlanks(kept.join(kCrLf));
}

bool writeListText(const QString& dataDir, const QString& kind, const QString& text) {
    QSaveFile file(listFilePath(dataDir, kind));
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QByteArray bytes = toGb18030(text);
    // A short write counts as a failure, and cancelling keeps the incomplete text from replacing
    // the old list.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace ChoiceListFiles
