/*
 * Passes bytes from the source to the reader while counting the total and the current run without
 * an angle bracket; once either bound is passed, that read and all later ones fail.
 */
#include "core/import/XlsxPartDevice.h"

XlsxPartDevice::XlsxPartDevice(QIODevice* source, qint64 maxBytes, qint64 maxToken)
    : m_source(source), m_maxBytes(maxBytes), m_maxToken(maxToken) {
    open(QIODevice::ReadOnly);
}

qint64 XlsxPartDevice::readData(char* data, qint64 maxSize) {
    if (m_stop != Stop::None) {
        return -1;
    }
    const qint64 got = m_source->read(data, maxSize);
    if (got <= 0) {
        return got;
    }
    m_read += got;
    if (m_read > m_maxBytes) {
        m_stop = Stop::TooLarge;
        return -1;
    }
    for (qint64 i = 0; i < got; ++i) {
        // m_run is a member so that a run split over several reads is counted whole.
        if (data[i] == '<' || data[i] == '>') {
            m_run = 0;
        } else if (++m_run > m_maxToken) {
            m_stop = Stop::TokenTooLong;
            return -1;
        }
    }
    return got;
}

qint64 XlsxPartDevice::writeData(const char*, qint64) {
    return -1;
}
