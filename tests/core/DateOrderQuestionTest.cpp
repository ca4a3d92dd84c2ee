#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "core/import/DateOrderQuestion.h"

// The answer reads the file again only in an order the bill offers and the preview does not use
// yet (the first one offered).
TEST(DateOrderQuestion, OrderToReadAgain) {
    const struct {
        QStringList offered;
        bool monthFirst;
        const char* again;
    } cases[] = {
        {{"mdy", "dmy"}, true, ""},
        {{"mdy", "dmy"}, false, "dmy"},
        {{"dmy", "mdy"}, true, "mdy"},
        {{"dmy", "mdy"}, false, ""},
        {{"dmy", "ymd"}, true, ""},
        {{"ymd", "dmy"}, false, "dmy"},
        {{}, true, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateOrderQuestion::orderToReadAgain(c.offered, c.monthFirst),
                  QString::fromLatin1(c.again))
            << c.offered.join(u',').toStdString() << " " << c.monthFirst;
    }
}

// Asked once per file, and only when the dates allow more than one order; another file asks
// again, and so does the first file once another came between.
TEST(DateOrderQuestion, AskedOncePerFile) {
    const QStringList both{"mdy", "dmy"};
    const struct {
        const char* path;
        QStringList offered;
        bool asked;
    } steps[] = {
        {"a.qif", {"mdy"}, false}, {"a.qif", both, true},  {"a.qif", both, false},
        {"b.qif", both, true},     {"b.qif", both, false}, {"a.qif", both, true},
        {"c.csv", {}, false},      {"a.qif", both, false},
    };
    DateOrderQuestion question;
    for (const auto& s : steps) {
        EXPECT_EQ(question.askFor(QString::fromLatin1(s.path), s.offered), s.asked) << s.path;
    }
}
