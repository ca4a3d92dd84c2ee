#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "core/text/Gb18030.h"

// Reads back the records of an exported XLS stream: type, declared length and data of each,
// and for cell records their row, column and (LABEL) text. ok is false when a record runs past
// the end of the bytes, so a text that overflowed its length field shows up as a broken file.
struct XlsRecords {
    struct Record {
        quint16 type = 0;
        quint16 length = 0;
        QByteArray data;
        int row = -1;
        int column = -1;
        QByteArray textBytes;  // LABEL only
        QString text() const { return fromGb18030(textBytes); }
    };

    QList<Record> records;
    bool ok = true;

    static quint16 at16(const QByteArray& bytes, qsizetype at) {
        return static_cast<quint16>(static_cast<quint8>(bytes.at(at)) |
                                    (static_cast<quint8>(bytes.at(at + 1)) << 8));
    }

    explicit XlsRecords(const QByteArray& bytes) {
        qsizetype at = 0;
        while (at < bytes.size()) {
            if (at + 4 > bytes.size()) {
                ok = false;
                return;
            }
            Record record;
            record.type = at16(bytes, at);
            record.length = at16(bytes, at + 2);
            if (at + 4 + record.length > bytes.size()) {
                ok = false;
                return;
            }
            record.data = bytes.mid(at + 4, record.length);
            if ((record.type == 0x0204 || record.type == 0x0201) && record.length >= 4) {
                record.row = at16(record.data, 0);
                record.column = at16(record.data, 2);
            }
            if (record.type == 0x0204) {
                const quint16 n = at16(record.data, 6);
                ok = ok && n + 8 == record.length;
                record.textBytes = record.data.mid(8, n);
            }
            records.append(record);
            at += 4 + record.length;
        }
    }

    // The sheet as rows of texts (BLANK cells empty), from the cell records' positions.
    QList<QStringList> sheet() const {
        QList<QStringList> rows;
        for (const Record& record : records) {
            if (record.row < 0) {
                continue;
            }
            while (rows.size() <= record.row) {
                rows.append(QStringList());
            }
            QStringList& cells = rows[record.row];
            while (cells.size() <= record.column) {
                cells.append(QString());
            }
            cells[record.column] = record.text();
        }
        return rows;
    }
};
