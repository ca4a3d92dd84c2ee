/*
 * Moves the print choices between dy.dat and a ReportRequest. Loading starts from the default
 * config and replaces a field only when its key can be accepted. The typed texts for font size and
 * rows per page stay raw in the config and become bounded numbers only in fillRequest. Saving
 * either writes every key or, when nothing is to be kept, removes the file.
 */
#include "core/print/ReportConfig.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

#include "core/store/IniFile.h"
#include "core/text/TextFormats.h"

namespace {

// These are numbers of list entries, so valid indexes run from 0 to 6 and from 0 to 8; a stored 7
// for the page-number position is refused.
constexpr int kPageNumberPositions = 7;
constexpr int kPapers = 9;
constexpr int kMaxRowsPerPage = 10000;
constexpr int kMaxFontSize = 1000;
constexpr double kPointsToTenths = 3.3;

const QString kTrue = QStringLiteral("1");
const QString kFalse = QStringLiteral("0");

// The order title, odd, even must match the colour arrays of ReportConfig, because loading and
// saving pair keys and values by the same index.
const char16_t* const kRowColourKeys[] = {u"行标", u"奇行", u"偶行"};
const char16_t* const kColumnColourKeys[] = {u"列标", u"奇列", u"偶列"};

// The whole number at the start of a text, truncated and kept within least … most.
int truncatedNumber(const QString& text, int least, int most) {
    // The range is applied while the value is still a double, since casting one too large for an
    // int is undefined. With 0 to 10000, "35.8" gives 35 and "-4" gives 0.
    const double value = std::trunc(leadingNumber(text));
    return static_cast<int>(std::clamp(value, double(least), double(most)));
}

// Reads typed values from the one section. The checks ask for a missing key as an empty text,
// which is neither a flag nor a number, so absent and malformed entries both end in the fallback.
class ConfigReader {
public:
    explicit ConfigReader(const QString& path) : m_file(path) {}

    QString text(const char16_t* key, const QString& fallback) const {
        return m_file.value(ReportConfig::kSection, QString::fromUtf16(key), fallback);
    }
    bool flag(const char16_t* key, bool fallback) const {
        const QString value = text(key, QString()).trimmed();
        // Only "1" and "0" count, with blanks around them allowed; "2" or "true" gives the
        // fallback.
        if (value == kTrue) {
            return true;
        }
        return value == kFalse ? false : fallback;
    }
    // An index of a list of count entries; the fallback for anything else.
    int index(const char16_t* key, int count, int fallback) const {
        bool ok = false;
        const int value = text(key, QString()).trimmed().toInt(&ok);
        return ok && value >= 0 && value < count ? value : fallback;
    }
    // A colour 0x00BBGGRR; the fallback for anything else.
    int colour(const char16_t* key, int fallback) const {
        bool ok = false;
        const int value = text(key, QString()).trimmed().toInt(&ok);
        return ok && value >= 0 && value <= 0xFFFFFF ? value : fallback;
    }

private:
    IniFile m_file;
};

// The pair "\r\n" is replaced first so that it becomes one blank; handling the single characters
// first would leave two.
QString oneLine(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

}  // namespace

int ReportConfig::rowsPerPageFrom(const QString& text) {
    return truncatedNumber(text, 0, kMaxRowsPerPage);
}

int ReportConfig::fontSizeFrom(const QString& text, double listFontPoints) {
    // An empty text and one that truncates to 0, such as "0.5", both fall through to the list's
    // font: 9 points give 29.7 and so 29.
    const int typed = text.isEmpty() ? 0 : truncatedNumber(text, 0, kMaxFontSize);
    return typed >= 1 ? typed : tenthsFromPoints(listFontPoints);
}

int ReportConfig::tenthsFromPoints(double points) {
    return static_cast<int>(std::trunc(points * kPointsToTenths));
}

// Fields the config does not hold, such as the line style and the totals choice, keep what the
// caller has put in the request.
void ReportConfig::fillRequest(ReportRequest& request, double listFontPoints) const {
    request.title = title;
    request.remark = remark;
    request.pageNumberPosition = pageNumberPosition;
    request.paper = paper;
    request.landscape = landscape;
    request.serialColumn = serialColumn;
    request.rowsPerPage = rowsPerPageFrom(rowsPerPage);
    request.fontSize = fontSizeFrom(fontSize, listFontPoints);

    // The first ticked of 默认色, 自带配色, 自定义行, 自定义列 chooses; none ticked is no colour.
    using Colours = ReportRequest::Colours;
    // Sets the scheme together with all three colours, so a request that is used again carries
    // none from its previous scheme.
    const auto scheme = [&request](Colours colours, const std::array<int, 3>& values) {
        request.colourScheme = colours;
        std::copy(values.begin(), values.end(), request.colours);
    };
    if (defaultColours) {
        scheme(Colours::None, {0, 0, 0});
    } else if (builtInColours) {
        // The row colour is passed twice to fill the array; the builder paints all data rows of
        // this scheme with the second entry.
        scheme(Colours::BuiltIn, {ReportRequest::kBuiltInTitle, ReportRequest::kBuiltInRows,
                                  ReportRequest::kBuiltInRows});
    } else if (rowColours) {
        scheme(Colours::ByRows, rowColourValues);
    } else if (columnColours) {
        scheme(Colours::ByColumns, columnColourValues);
    } else {
        scheme(Colours::None, {0, 0, 0});
    }
}

ReportConfigLoad loadReportConfig(const QString& dataDir) {
    ReportConfigLoad result;
    const QString path = ReportConfig::path(dataDir);
    if (!QFileInfo::exists(path)) {
        return result;
    }
    // A folder of that name, or a file this user may not read.
    if (QFile file(path); !file.open(QIODevice::ReadOnly)) {
        result.status = ReportConfigLoad::Status::Unreadable;
        return result;
    }
    // Each read below passes the field's present value as the fallback, so a damaged key costs
    // only its own setting.
    result.status = ReportConfigLoad::Status::Loaded;
    ReportConfig& c = result.config;
    const ConfigReader read(path);
    c.title = read.text(u"标题", c.title);
    c.remark = read.text(u"备注", c.remark);
    c.pageNumberPosition = read.index(u"页号位置", kPageNumberPositions, c.pageNumberPosition);
    c.paper = read.index(u"纸张", kPapers, c.paper);
    c.fontSize = read.text(u"字体大小", c.fontSize);
    c.rowsPerPage = read.text(u"每页行数", c.rowsPerPage);
    c.serialColumn = read.flag(u"增加序号", c.serialColumn);
    // Any number but 0 is 横向.
    bool number = false;
    const int orientation = read.text(u"纸张方向", QString()).trimmed().toInt(&number);
    // A text that is no number leaves the default orientation; "2" counts as landscape.
    c.landscape = number ? orientation != 0 : c.landscape;
    c.defaultColours = read.flag(u"默认色", c.defaultColours);
    c.builtInColours = read.flag(u"自配色", c.builtInColours);
    c.rowColours = read.flag(u"自定义行", c.rowColours);
    c.columnColours = read.flag(u"自定义列", c.columnColours);
    for (size_t i = 0; i < 3; ++i) {
        c.rowColourValues[i] = read.colour(kRowColourKeys[i], c.rowColourValues[i]);
        c.columnColourValues[i] = read.colour(kColumnColourKeys[i], c.columnColourValues[i]);
    }
    return result;
}

bool saveReportConfig(const QString& dataDir, const ReportConfig& config, bool keep) {
    const QString path = ReportConfig::path(dataDir);
    if (!keep) {
        // A file that is already absent is a success. It is tested first because QFile::remove
        // reports failure for a file that does not exist.
        return !QFileInfo::exists(path) || QFile::remove(path);
    }
    const IniFile file(path);
    bool written = true;
    const auto write = [&](const char16_t* key, const QString& value) {
        // setValue stands to the left of && so that it runs for every key even after one has
        // failed; the other way round, the first failure would skip all later keys. Once false,
        // written stays false.
        written = file.setValue(ReportConfig::kSection, QString::fromUtf16(key), value) && written;
    };
    const auto flag = [](bool value) { return value ? kTrue : kFalse; };
    write(u"标题", oneLine(config.title));
    write(u"备注", oneLine(config.remark));
    write(u"页号位置", QString::number(config.pageNumberPosition));
    write(u"纸张", QString::number(config.paper));
    write(u"字体大小", oneLine(config.fontSize));
    write(u"每页行数", oneLine(config.rowsPerPage));
    write(u"增加序号", flag(config.serialColumn));
    write(u"纸张方向", config.landscape ? kTrue : kFalse);
    write(u"默认色", flag(config.defaultColours));
    write(u"自配色", flag(config.builtInColours));
    write(u"自定义行", flag(config.rowColours));
    write(u"自定义列", flag(config.columnColours));
    for (size_t i = 0; i < 3; ++i) {
        write(kRowColourKeys[i], QString::number(config.rowColourValues[i]));
        write(kColumnColourKeys[i], QString::number(config.columnColourValues[i]));
    }
    return written;
}
