#pragma once

#include <QString>
#include <QStringList>

// The import window's question about a bill whose dates read both as month/day/year and as
// day/month/year (a QIF file): asked once per file, and the answer reads the file again only
// when it asks for an order the bill can be read in and the preview does not use yet.
class DateOrderQuestion {
public:
    // True when the preview of the file at path offers more than one date order and the
    // question was not asked for that file yet; the file then counts as asked.
    bool askFor(const QString& path, const QStringList& dateOrders);

    // The order to read the file again in after the answer ("mdy" for yes, "dmy" for no), or ""
    // when the preview read already uses it (the first order offered) or the bill cannot be
    // read that way.
    static QString orderToReadAgain(const QStringList& dateOrders, bool monthFirst);

    static inline const QString kQuestion = QStringLiteral(
        "账单中的日期既可以读作“月/日/年”，也可以读作“日/月/年”。\n"
        "选“是”按“月/日/年”读取，选“否”按“日/月/年”读取。");

private:
    QString m_askedFor;  // the file the question was asked for
};
