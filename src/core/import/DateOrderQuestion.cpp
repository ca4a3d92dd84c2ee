/*
 * Decides when a bill's date order is asked for and whether the answer needs another read. Only
 * the last path asked about is kept, so files A, B and A again are asked about three times.
 */
#include "core/import/DateOrderQuestion.h"

bool DateOrderQuestion::askFor(const QString& path, const QStringList& dateOrders) {
    if (dateOrders.size() <= 1 || m_askedFor == path) {
        return false;
    }
    m_askedFor = path;
    return true;
}

QString DateOrderQuestion::orderToReadAgain(const QStringList& dateOrders, bool monthFirst) {
    const QString order = monthFirst ? QStringLiteral("mdy") : QStringLiteral("dmy");
    if (!dateOrders.contains(order) || order == dateOrders.first()) {
        return QString();
    }
    return order;
}
