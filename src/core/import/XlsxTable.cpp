/*
 * Unpacks the needed parts of an XLSX archive in memory and turns one worksheet into rows of text.
 * read loads the shared strings first, because cells refer to them by index, then finds the
 * sheet's part through the workbook and its relations, and last walks the sheet's XML. Every part
 * comes through readPart, which bounds its size and hands it over complete before it is parsed.
 * When the strings or the sheet turn out damaged, the result carries a problem text and no rows.
 */
#include "core/import/XlsxTable.h"

#include <QBuffer>
#include <QStringList>
#include <QXmlStreamReader>

#include <quazip.h>
#include <quazipfile.h>

#include <optional>

namespace XlsxTable {

namespace {

constexpr qint64 kReadChunk = 64 * 1024;
// Columns read of a row: a bill has about twenty; cells further right ("XFD1") are passed over
// rather than padding every row to thousands of cells.
constexpr int kMaxColumns = 256;
constexpr int kLettersInAlphabet = 26;
constexpr int kSignificantDigits = 15;

enum class PartError { None, Missing, Damaged, TooLarge };

// The unpacked bytes of one part, read at most kMaxPartBytes far whatever its header claims.
QByteArray readPart(QuaZip& zip, const QString& name, PartError* error) {
    *error = PartError::None;
    if (!zip.setCurrentFile(name)) {
        *error = PartError::Missing;
        return {};
    }
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = PartError::Damaged;
        return {};
    }
    QByteArray bytes;
    while (true) {
        const QByteArray chunk = file.read(kReadChunk);
        if (chunk.isEmpty()) {
            break;
        }
        // Tested before the chunk is added, so the buffer never grows past the limit; a part of
        // exactly kMaxPartBytes is still accepted.
        if (bytes.size() + chunk.size() > kMaxPartBytes) {
            *error = PartError::TooLarge;
            return {};
        }
        bytes.append(chunk);
    }
    // An empty chunk ends the loop at the end of the part and on a read error alike; this status
    // tells the two apart. It is taken before close, which may set a status of its own.
    const bool readFailed = file.getZipError() != UNZ_OK;
    file.close();
    // A part cut short or with a wrong checksum reports it on close.
    if (readFailed || file.getZipError() != UNZ_OK) {
        *error = PartError::Damaged;
        return {};
    }
    return bytes;
}

QString problemText(PartError error) {
    switch (error) {
        case PartError::TooLarge:
            return QStringLiteral("解压后过大，疑似压缩炸弹");
        case PartError::Missing:
            return QStringLiteral("不是Excel工作簿（缺少工作表）");
        case PartError::Damaged:
        case PartError::None:
            break;
    }
    return QStringLiteral("文件不完整或已损坏");
}

// Appends one string per si element, empty ones included, because cells point to them by position
// and a gap would shift those after it. The runs of a formatted string, each with its own t, are
// joined: "Bill" and " 7" become "Bill 7".
QStringList sharedStrings(const QByteArray& xml, bool* ok) {
    QStringList strings;
    QXmlStreamReader reader(xml);
    QString current;
    bool inItem = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            if (reader.name() == QLatin1String("si")) {
                inItem = true;
                current.clear();
            } else if (inItem && reader.name() == QLatin1String("t")) {
                current += reader.readElementText(QXmlStreamReader::IncludeChildElements);
            } else if (inItem && reader.name() == QLatin1String("rPh")) {
                reader.skipCurrentElement();  // phonetic guides are no part of the text
            }
        } else if (reader.isEndElement() && reader.name() == QLatin1String("si")) {
            strings.append(current);
            inItem = false;
        }
    }
    *ok = !reader.hasError();
    return strings;
}

// "C12" → 2; -1 when the reference has no letters; kMaxColumns for any column past the last read.
int columnOf(QStringView reference) {
    // The letters are base-26 digits from 1 to 26, made 0-based at the end: "AA5" gives 1, then 1
    // * 26 + 1 = 27, so column 26. Stopping once the limit is passed also keeps a long run of
    // letters from overflowing the int.
    int column = 0;
    int letters = 0;
    for (QChar c : reference) {
        if (c >= u'A' && c <= u'Z') {
            column = column * kLettersInAlphabet + (c.unicode() - u'A' + 1);
            ++letters;
            if (column > kMaxColumns) {
                return kMaxColumns;
            }
        } else {
            break;
        }
    }
    return letters == 0 ? -1 : column - 1;
}

// Text that is no number, such as that of an empty cell, comes back unchanged. At fifteen digits
// 28.160000000000000142 ends in zeros, which the 'g' format drops, leaving "28.16".
QString numberText(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok) {
        return text;
    }
    return QString::number(value, 'g', kSignificantDigits);
}

// The first worksheet's part name, from the workbook and its relations; the usual name when they
// do not say.
QString firstSheetName(QuaZip& zip) {
    const QString fallback = QStringLiteral("xl/worksheets/sheet1.xml");
    PartError error = PartError::None;
    // Errors of these two parts are not passed on: a part that fails to load gives empty bytes, so
    // no id or target is found and the usual name is returned.
    const QByteArray workbook = readPart(zip, QStringLiteral("xl/workbook.xml"), &error);
    const QByteArray relations =
        readPart(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), &error);
    QString id;
    QXmlStreamReader book(workbook);
    while (!book.atEnd() && id.isEmpty()) {
        book.readNext();
        if (book.isStartElement() && book.name() == QLatin1String("sheet")) {
            for (const QXmlStreamAttribute& attribute : book.attributes()) {
                // name() leaves out the namespace prefix, so this finds r:id whatever prefix the
                // file uses, and sheetId does not match.
                if (attribute.name() == QLatin1String("id")) {
                    id = attribute.value().toString();
                }
            }
        }
    }
    if (id.isEmpty()) {
        return fallback;
    }
    QXmlStreamReader rels(relations);
    while (!rels.atEnd()) {
        rels.readNext();
        if (rels.isStartElement() && rels.name() == QLatin1String("Relationship") &&
            rels.attributes().value(QLatin1String("Id")) == id) {
            // A target with a leading slash counts from the archive's root, where names have no
            // such slash. Others are relative to the workbook's folder: "worksheets/sheet1.xml"
            // becomes "xl/worksheets/sheet1.xml".
            QString target = rels.attributes().value(QLatin1String("Target")).toString();
            if (target.startsWith(u'/')) {
                return target.mid(1);
            }
            return QStringLiteral("xl/") + target;
        }
    }
    return fallback;
}

std::optional<TableRows> sheetRows(const QByteArray& xml, const QStringList& strings) {
    TableRows rows;
    QXmlStreamReader reader(xml);
    TableRow row;
    bool inRow = false;
    int rowNumber = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            if (reader.name() == QLatin1String("row")) {
                inRow = true;
                row = TableRow();
                const int r = reader.attributes().value(QLatin1String("r")).toInt();
                rowNumber = r > 0 ? r : rowNumber + 1;
                row.lineNumber = rowNumber;
            } else if (inRow && reader.name() == QLatin1String("c")) {
                const QXmlStreamAttributes attributes = reader.attributes();
                const QString type = attributes.value(QLatin1String("t")).toString();
                int column = columnOf(attributes.value(QLatin1String("r")));
                if (column < 0) {
                    column = static_cast<int>(row.cells.size());
                }
                QString text;
                while (!reader.atEnd()) {
                    reader.readNext();
                    if (reader.isEndElement() && reader.name() == QLatin1String("c")) {
                        break;
                    }
                    if (reader.isStartElement() && reader.name() == QLatin1String("v")) {
                        text = reader.readElementText();
                    } else if (reader.isStartElement() && reader.name() == QLatin1String("t")) {
                        text += reader.readElementText();
                    }
                }
                if (type == QLatin1String("s")) {
                    bool ok = false;
                    const int index = text.toInt(&ok);
                    text =
                        ok && index >= 0 && index < strings.size() ? strings.at(index) : QString();
                } else if (type.isEmpty() || type == QLatin1String("n")) {
                    // Cells of other types skip this step, so a long order number stored as text
                    // keeps all its digits.
                    text = numberText(text);
                }
                text = text.trimmed();
                if (column >= kMaxColumns) {
                    continue;
                }
                // A worksheet may leave out empty cells, so gaps are filled. With only A and D
                // given, D finds one cell, two empty ones are added and it lands at index 3. A
                // column that is already there is overwritten.
                while (row.cells.size() < column) {
                    row.cells.append(QString());
                }
                if (row.cells.size() == column) {
                    row.cells.append(text);
                } else {
                    row.cells[column] = text;
                }
            }
        } else if (reader.isEndElement() && reader.name() == QLatin1String("row")) {
            row.raw = row.cells.join(u',');
            rows.append(row);
            inRow = false;
        }
    }
    // Broken XML discards the rows gathered so far, since a bill cut short could pass for a whole
    // one.
    if (reader.hasError()) {
        return std::nullopt;
    }
    return rows;
}

}  // namespace

bool looksLikeZip(const QByteArray& bytes) {
    return bytes.startsWith("PK\x03\x04");
}

Result read(const QByteArray& bytes) {
    Result result;
    // QBuffer takes a pointer to a byte array it may change, hence the copy. Declared before
    // buffer and zip, it outlives both.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip)) {
        result.problem = problemText(PartError::Damaged);
        return result;
    }
    PartError error = PartError::None;
    bool stringsOk = true;
    QStringList strings;
    const QByteArray stringsXml = readPart(zip, QStringLiteral("xl/sharedStrings.xml"), &error);
    // A missing part is let through: a sheet with only numbers and inline texts can do without
    // shared strings.
    if (error == PartError::TooLarge || error == PartError::Damaged) {
        result.problem = problemText(error);
        return result;
    }
    if (error == PartError::None) {
        strings = sharedStrings(stringsXml, &stringsOk);
    }
    const QByteArray sheet = readPart(zip, firstSheetName(zip), &error);
    if (error != PartError::None) {
        result.problem = problemText(error);
        return result;
    }
    std::optional<TableRows> rows = sheetRows(sheet, strings);
    if (!rows || !stringsOk) {
        result.problem = problemText(PartError::Damaged);
        return result;
    }
    result.ok = true;
    result.rows = std::move(*rows);
    return result;
}

}  // namespace XlsxTable
