#include "core/print/FreePrintSettings.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/store/IniFile.h"

namespace {

const QString kTrue = QStringLiteral("真");
const QString kFalse = QStringLiteral("假");

// A typed number: digits with an optional sign and decimal part, blanks at either end allowed;
// the decimal part is dropped. Any length of digits is a number (a huge one is clamped by the
// caller); nullopt for anything else.
std::optional<double> typedNumber(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+(\\.[0-9]*)?$"));
    const QString trimmed = text.trimmed();
    if (!number.match(trimmed).hasMatch()) {
        return std::nullopt;
    }
    return std::trunc(trimmed.toDouble());
}

int clamped(double value, int least, int most) {
    return static_cast<int>(std::clamp(value, double(least), double(most)));
}

// An index of a list of `count` items stored as a number; the fallback when it is none of them.
int storedIndex(const QString& text, int count, int fallback) {
    bool ok = false;
    const int index = text.trimmed().toInt(&ok);
    return ok && index >= 0 && index < count ? index : fallback;
}

}  // namespace

FreePrintSettings FreePrintSettings::load(const IniFile& file, int columnCount) {
    FreePrintSettings s;
    const auto read = [&](const char16_t* key, const QString& fallback) {
        return file.value(kSection, QString::fromUtf16(key), fallback);
    };
    s.title = read(u"标题", s.title);
    s.titleFont = read(u"字体", s.titleFont);
    // The missing 纸型 reads as " 1", with the blank the first copies of print.ini had.
    s.paperIndex = storedIndex(read(u"纸型", QStringLiteral(" 1")), kPaperCount, 1);
    s.orientationIndex = storedIndex(read(u"打印方向", QStringLiteral("1")), kOrientationCount, 1);
    s.rowsPerPage = read(u"行数", QString());
    s.rowHeight = read(u"行高", s.rowHeight);
    const QString style = read(u"线型", QStringLiteral("1")).trimmed();
    s.lineStyle = style.size() == 1 && style.at(0) >= u'1' && style.at(0) <= u'4'
                      ? style.at(0).unicode() - u'0'
                      : 1;
    s.fontSize = read(u"字体大小", QString());
    s.saveSettings = read(u"保存配置", kFalse) == kTrue;
    s.selectAll = read(u"全选", kFalse) == kTrue;

    s.columnTicks = QList<bool>(std::max(columnCount, 0), true);
    const QString fields = read(u"打印字段", QString());
    const QStringList digits =
        fields.isEmpty() ? QStringList() : fields.split(QLatin1Char(','), Qt::KeepEmptyParts);
    // Ticks saved for another set of columns say nothing about these.
    if (digits.size() == s.columnTicks.size()) {
        for (qsizetype i = 0; i < digits.size(); ++i) {
            s.columnTicks[i] = digits.at(i) != QLatin1String("0");
        }
    }
    return s;
}

void FreePrintSettings::save(const IniFile& file) const {
    const auto write = [&](const char16_t* key, const QString& value) {
        file.setValue(kSection, QString::fromUtf16(key), value);
    };
    if (!saveSettings) {
        write(u"保存配置", kFalse);
        return;
    }
    QStringList digits;
    for (bool ticked : columnTicks) {
        digits << (ticked ? QStringLiteral("1") : QStringLiteral("0"));
    }
    write(u"标题", title.trimmed());
    write(u"打印字段", digits.join(QLatin1Char(',')));
    write(u"字体", titleFont.trimmed());
    write(u"纸型", QString::number(paperIndex));
    write(u"打印方向", QString::number(orientationIndex));
    write(u"行数", rowsPerPage.trimmed());
    write(u"线型", QString::number(lineStyle));
    write(u"字体大小", fontSize.trimmed());
    write(u"行高", rowHeight.trimmed());
    write(u"保存配置", kTrue);
    write(u"全选", selectAll ? kTrue : kFalse);
}

int FreePrintSettings::rowHeightFrom(const QString& text) {
    const std::optional<double> number = typedNumber(text);
    return number ? clamped(*number, kMinRowHeight, kMaxRowHeight) : kDefaultRowHeight;
}

int FreePrintSettings::fontSizeFrom(const QString& text) {
    const std::optional<double> number = typedNumber(text);
    return number ? clamped(*number, kMinFontSize, kMaxFontSize) : 0;
}

int FreePrintSettings::rowsPerPageFrom(const QString& text) {
    const std::optional<double> number = typedNumber(text);
    return number ? clamped(*number, 0, kMaxRowsPerPage) : 0;
}
