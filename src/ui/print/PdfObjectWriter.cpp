/*
 * Writes numbered PDF objects in sequence and finishes with a table of where they begin. Positions
 * are taken from a running byte count instead of the device, so output has to pass through write()
 * to keep them right. The header comes first and finish() last, after each reserved number has
 * been written.
 */
#include "ui/print/PdfObjectWriter.h"

#include <QIODevice>
#include <QString>

PdfObjectWriter::PdfObjectWriter(QIODevice* device) : m_device(device) {}

void PdfObjectWriter::write(const QByteArray& bytes) {
    if (!m_ok) {
        return;
    }
    // A short write counts as a failure, because the offsets of later objects would no longer
    // match the file.
    if (m_device->write(bytes) != bytes.size()) {
        m_ok = false;
        return;
    }
    m_written += bytes.size();
}

void PdfObjectWriter::start() {
    // A comment of bytes above 127 marks the file as binary for programs that copy it.
    write(QByteArrayLiteral("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n"));
}

int PdfObjectWriter::reserve() {
    m_offsets.push_back(-1);
    // Object numbers start at 1: the size after the push is the new object's number.
    return static_cast<int>(m_offsets.size());
}

void PdfObjectWriter::object(int number, const QByteArray& body) {
    // The offset is taken before the object's first byte is written. The number must come from
    // reserve(), as it indexes the list.
    m_offsets[static_cast<size_t>(number) - 1] = m_written;
    write(QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n");
}

void PdfObjectWriter::stream(int number, const QByteArray& dictionary, const QByteArray& data,
                             int level) {
    if (level <= 0) {
        m_offsets[static_cast<size_t>(number) - 1] = m_written;
        write(QByteArray::number(number) + " 0 obj\n<<" + dictionary + " /Length " +
              QByteArray::number(data.size()) + " >>\nstream\n");
        write(data);
        write("\nendstream\nendobj\n");
        return;
    }
    compressedStream(number, dictionary, deflate(data, level));
}

void PdfObjectWriter::compressedStream(int number, const QByteArray& dictionary,
                                       const QByteArray& zlib) {
    m_offsets[static_cast<size_t>(number) - 1] = m_written;
    write(QByteArray::number(number) + " 0 obj\n<<" + dictionary +
          " /Filter /FlateDecode /Length " + QByteArray::number(zlib.size()) + " >>\nstream\n");
    write(zlib);
    write("\nendstream\nendobj\n");
}

void PdfObjectWriter::finish(int catalog, int info) {
    const qint64 table = m_written;
    // The size is one more than the objects reserved, because entry 0 is the head of the free
    // list.
    QByteArray xref =
        "xref\n0 " + QByteArray::number(m_offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (const qint64 offset : m_offsets) {
        if (offset < 0) {
            m_ok = false;  // a reserved object was never written
            return;
        }
        // Entries have a fixed length of 20 bytes, so readers can jump to one by its number:
        // offset 17 becomes "0000000017", followed by ten more bytes.
        xref += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    }
    xref += "trailer\n<< /Size " + QByteArray::number(m_offsets.size() + 1) + " /Root " +
            QByteArray::number(catalog) + " 0 R /Info " + QByteArray::number(info) +
            " 0 R >>\nstartxref\n" + QByteArray::number(table) + "\n%%EOF\n";
    write(xref);
}

QByteArray PdfObjectWriter::deflate(const QByteArray& data, int level) {
    // qCompress puts the uncompressed size (4 bytes) before zlib's stream.
    QByteArray compressed = qCompress(data, level);
    return compressed.size() > 4 ? compressed.mid(4) : QByteArray();
}

QByteArray PdfObjectWriter::textString(const QString& text) {
    QByteArray hex = "<FEFF";
    for (const QChar c : text) {
        // Padded to four digits through bit 16: "A" gives <FEFF0041>. In hex, brackets and
        // backslashes need no escaping.
        hex += QByteArray::number(c.unicode() | 0x10000, 16).mid(1).toUpper();
    }
    return hex + '>';
}
