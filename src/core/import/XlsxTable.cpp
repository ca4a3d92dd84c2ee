#include "core/import/XlsxTable.h"

#include <QBuffer>
#include <QStringList>
#include <QXmlStreamReader>

#include <quazip.h>
#include <quazipfile.h>

#include <functional>

#include "core/import/BillLimits.h"
#include "core/import/XlsxPartDevice.h"

namespace XlsxTable {

namespace {

// Columns read of a row: a bill has about twenty; cells further right ("XFD1") are passed over
// rather than padding every row to thousands of cells.
constexpr int kMaxColumns = 256;
constexpr int kLettersInAlphabet = 26;
constexpr int kSignificantDigits = 15;

QString damaged() {
    return QStringLiteral("文件不完整或已损坏");
}
QString tooLarge() {
    return QStringLiteral("解压后过大，疑似压缩炸弹");
}
QString cellTooLong() {
    return QStringLiteral("工作簿中有单元格的文字超过%1个字符").arg(BillLimits::kMaxCellChars);
}
QString nestedTooDeep() {
    return QStringLiteral("工作簿的内容嵌套过深");
}

// Reads the part through an XML reader handed to read, which returns the problem it found (""
// for none). The part's own faults come first: missing, cut short, a wrong checksum, unpacking
// past its bounds. Returns "" when the part was read, missing set when there is no such part.
QString readPart(QuaZip& zip, const QString& name,
                 const std::function<QString(QXmlStreamReader&)>& read, bool* missing = nullptr) {
    if (missing != nullptr) {
        *missing = false;
    }
    if (!zip.setCurrentFile(name)) {
        if (missing != nullptr) {
            *missing = true;
        }
        return QStringLiteral("不是Excel工作簿（缺少工作表）");
    }
    // A part whose header says it unpacks past the bound is not read; one whose header says
    // less than it holds is stopped as it unpacks.
    QuaZipFileInfo64 info;
    if (zip.getCurrentFileInfo(&info) && info.uncompressedSize > quint64(kMaxPartBytes)) {
        return tooLarge();
    }
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly)) {
        return damaged();
    }
    XlsxPartDevice part(&file, kMaxPartBytes, kMaxTokenBytes);
    QXmlStreamReader reader(&part);
    const QString problem = read(reader);
    const bool readFailed = file.getZipError() != UNZ_OK;
    switch (part.stopped()) {
        case XlsxPartDevice::Stop::TooLarge:
            return tooLarge();
        case XlsxPartDevice::Stop::TokenTooLong:
            return cellTooLong();
        case XlsxPartDevice::Stop::None:
            break;
    }
    file.close();
    // A part cut short or with a wrong checksum reports it on close.
    if (readFailed || file.getZipError() != UNZ_OK) {
        return damaged();
    }
    if (!problem.isEmpty()) {
        return problem;
    }
    return reader.hasError() ? damaged() : QString();
}

// The texts of the shared strings: every <t> inside an <si>, at any depth (rich text runs put
// them inside <r>), phonetic guides (<rPh>) left out. Read token by token, with the depth
// counted, not by recursion.
QString sharedStrings(QXmlStreamReader& reader, QStringList* strings, qint64 maxChars) {
    qint64 total = 0;
    QString current;
    bool inItem = false;
    int depth = 0;       // elements open inside the <si>
    int textDepth = -1;  // the depth of the <t> being read, -1 outside one
    int phoneticDepth = -1;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            if (!inItem) {
                if (reader.name() == QLatin1String("si")) {
                    inItem = true;
                    depth = 0;
                    current.clear();
                }
                continue;
            }
            ++depth;
            if (depth > BillLimits::kMaxElementDepth) {
                return nestedTooDeep();
            }
            if (phoneticDepth < 0 && reader.name() == QLatin1String("rPh")) {
                phoneticDepth = depth;
            } else if (phoneticDepth < 0 && textDepth < 0 && reader.name() == QLatin1String("t")) {
                textDepth = depth;
            }
        } else if (reader.isEndElement()) {
            if (!inItem) {
                continue;
            }
            if (depth == 0) {  // </si>
                if (strings->size() >= BillLimits::kMaxSharedStrings) {
                    return QStringLiteral("工作簿中的文字过多");
                }
                // Cells are read trimmed and without NULs: so are the strings they name.
                current = current.trimmed();
                current.remove(QChar(0));
                strings->append(current);
                inItem = false;
                continue;
            }
            if (depth == textDepth) {
                textDepth = -1;
            }
            if (depth == phoneticDepth) {
                phoneticDepth = -1;
            }
            --depth;
        } else if (reader.isCharacters() && inItem && textDepth >= 0 && phoneticDepth < 0) {
            const QStringView text = reader.text();
            if (current.size() + text.size() > BillLimits::kMaxCellChars) {
                return cellTooLong();
            }
            total += text.size();
            if (total > maxChars) {
                return QStringLiteral("工作簿中的文字过多");
            }
            current += text;
        }
    }
    return QString();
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
    QString id;
    readPart(zip, QStringLiteral("xl/workbook.xml"), [&id](QXmlStreamReader& book) {
        while (!book.atEnd() && id.isEmpty()) {
            book.readNext();
            if (book.isStartElement() && book.name() == QLatin1String("sheet")) {
                for (const QXmlStreamAttribute& attribute : book.attributes()) {
                    if (attribute.name() == QLatin1String("id")) {
                        id = attribute.value().toString();
                    }
                }
            }
        }
        return QString();
    });
    if (id.isEmpty()) {
        return fallback;
    }
    QString target;
    readPart(zip, QStringLiteral("xl/_rels/workbook.xml.rels"),
             [&id, &target](QXmlStreamReader& rels) {
                 while (!rels.atEnd() && target.isEmpty()) {
                     rels.readNext();
                     if (rels.isStartElement() && rels.name() == QLatin1String("Relationship") &&
                         rels.attributes().value(QLatin1String("Id")) == id) {
                         target = rels.attributes().value(QLatin1String("Target")).toString();
                     }
                 }
                 return QString();
             });
    if (target.isEmpty()) {
        return fallback;
    }
    return target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
}

// The text of one <c>: its <v>, or the <t> texts of an inline string, at any depth.
QString cellText(QXmlStreamReader& reader, QString* problem) {
    QString text;
    int depth = 0;
    bool inText = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            if (++depth > BillLimits::kMaxElementDepth) {
                *problem = nestedTooDeep();
                return {};
            }
            if (reader.name() == QLatin1String("v")) {
                text.clear();
                inText = true;
            } else if (reader.name() == QLatin1String("t")) {
                inText = true;
            }
        } else if (reader.isEndElement()) {
            if (depth == 0) {
                break;  // </c>
            }
            --depth;
            inText = false;
        } else if (reader.isCharacters() && inText) {
            if (text.size() + reader.text().size() > BillLimits::kMaxCellChars) {
                *problem = cellTooLong();
                return {};
            }
            text += reader.text();
        }
    }
    return text;
}

QString sheetRows(QXmlStreamReader& reader, const QStringList& strings, TableRows& rows) {
    QStringList cells;
    QList<int> shared;  // the shared string each cell is, -1 for none
    bool inRow = false;
    int rowNumber = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            if (reader.name() == QLatin1String("row")) {
                inRow = true;
                cells.clear();
                shared.clear();
                const int r = reader.attributes().value(QLatin1String("r")).toInt();
                rowNumber = r > 0 ? r : rowNumber + 1;
            } else if (inRow && reader.name() == QLatin1String("c")) {
                const QXmlStreamAttributes attributes = reader.attributes();
                const QString type = attributes.value(QLatin1String("t")).toString();
                int column = columnOf(attributes.value(QLatin1String("r")));
                if (column < 0) {
                    column = static_cast<int>(cells.size());
                }
                QString problem;
                QString text = cellText(reader, &problem);
                if (!problem.isEmpty()) {
                    return problem;
                }
                int sharedIndex = -1;
                if (type == QLatin1String("s")) {
                    bool ok = false;
                    const int index = text.toInt(&ok);
                    sharedIndex = ok && index >= 0 && index < strings.size() ? index : -1;
                    text = sharedIndex >= 0 ? strings.at(index) : QString();
                } else {
                    if (type.isEmpty() || type == QLatin1String("n")) {
                        text = numberText(text);
                    }
                    text = text.trimmed();
                    text.remove(QChar(0));
                }
                if (column >= kMaxColumns) {
                    continue;
                }
                while (cells.size() < column) {
                    cells.append(QString());
                    shared.append(-1);
                }
                if (cells.size() == column) {
                    cells.append(text);
                    shared.append(sharedIndex);
                } else {
                    cells[column] = text;
                    shared[column] = sharedIndex;
                }
            }
        } else if (reader.isEndElement() && reader.name() == QLatin1String("row")) {
            if (!rows.addRow(rowNumber, cells, shared)) {
                return rows.problem();
            }
            inRow = false;
        }
    }
    return QString();
}

}  // namespace

bool looksLikeZip(const QByteArray& bytes) {
    return bytes.startsWith("PK\x03\x04");
}

Result read(const QByteArray& bytes) {
    Result result;
    QByteArray copy = bytes;  // shares the bytes: the buffer only reads them
    QBuffer buffer(&copy);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip)) {
        result.problem = damaged();
        return result;
    }
    // The shared strings may hold text the rows do not use; they are bounded as the rows are.
    const qint64 maxChars = BillLimits::memoryAllowed(bytes.size()) / 2;
    QStringList strings;
    bool missing = false;
    QString problem = readPart(
        zip, QStringLiteral("xl/sharedStrings.xml"),
        [&](QXmlStreamReader& reader) { return sharedStrings(reader, &strings, maxChars); },
        &missing);
    if (!problem.isEmpty() && !missing) {
        result.problem = problem;
        return result;
    }
    result.rows = TableRows(QString(), bytes.size());
    result.rows.setSharedStrings(strings);
    problem = readPart(zip, firstSheetName(zip), [&](QXmlStreamReader& reader) {
        return sheetRows(reader, strings, result.rows);
    });
    if (!problem.isEmpty()) {
        result.rows = TableRows();
        result.problem = problem;
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace XlsxTable
