#pragma once

#include <QIODevice>

// One part of a workbook read as it is unpacked, for an XML reader to read from without the
// part ever being held whole. It ends the part (as an error, so the reader cannot take it for
// complete) once more than maxBytes come out, or a run of more than maxToken bytes holds no
// '<' or '>' — no element, attribute or text of a bill is that long, and the XML reader would
// hold such a run in memory at once.
class XlsxPartDevice : public QIODevice {
public:
    enum class Stop { None, TooLarge, TokenTooLong };

    XlsxPartDevice(QIODevice* source, qint64 maxBytes, qint64 maxToken);

    bool isSequential() const override { return true; }
    Stop stopped() const { return m_stop; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    QIODevice* m_source;
    qint64 m_maxBytes;
    qint64 m_maxToken;
    qint64 m_read = 0;
    qint64 m_run = 0;
    Stop m_stop = Stop::None;
};
