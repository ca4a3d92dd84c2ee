#pragma once

#include <QByteArray>

#include <vector>

class QIODevice;

// The object layer of a PDF file: numbered objects written one after another to a device, the
// byte offset of each kept for the cross-reference table that finish() writes with the trailer.
// Numbers can be reserved before their object is written (a page names its parent, written
// last). A failed write is remembered: ok() is false from then on and nothing more is written.
class PdfObjectWriter {
public:
    explicit PdfObjectWriter(QIODevice* device);

    // Writes the file's header.
    void start();
    int reserve();
    // Writes object `number` with the given body ("<< ... >>", an array, a number).
    void object(int number, const QByteArray& body);
    // Writes object `number` as a stream: `dictionary` holds the entries besides /Length and
    // /Filter, without the brackets. Compressed with zlib at `level` (0: stored as it is).
    void stream(int number, const QByteArray& dictionary, const QByteArray& data, int level);
    // A stream of data compressed beforehand (a zlib stream).
    void compressedStream(int number, const QByteArray& dictionary, const QByteArray& zlib);
    // The cross-reference table and the trailer naming the catalog and the document info.
    void finish(int catalog, int info);

    bool ok() const { return m_ok; }

    // zlib's stream of data (what FlateDecode reads).
    static QByteArray deflate(const QByteArray& data, int level);
    // A text as a PDF text string: UTF-16BE with its byte order mark, in hex.
    static QByteArray textString(const QString& text);

private:
    void write(const QByteArray& bytes);

    QIODevice* m_device;
    qint64 m_written = 0;
    std::vector<qint64> m_offsets;  // by object number - 1; -1 until written
    bool m_ok = true;
};
