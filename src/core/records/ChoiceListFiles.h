#pragma once

#include <QString>
#include <QStringList>

// The files of the four choice lists (categories, money accounts, handlers, remark phrases).
// Each is a text file "<kind>.zqv" in the data directory: GB18030, one item per line, CR LF
// between lines and none after the last. The lists belong to the installation: every ledger
// account sees them. Reading and cleaning touch no widgets, so windows run them on a worker.
namespace ChoiceListFiles {

inline const QString kCategories = QStringLiteral("收支类别");
inline const QString kAccounts = QStringLiteral("收支账户");
inline const QString kHandlers = QStringLiteral("经手人");
inline const QString kRemarks = QStringLiteral("备注");

// The four kinds in the order the record windows show them.
QStringList kinds();

// dataDir (with its trailing "/") + kind + ".zqv".
QString listFilePath(const QString& dataDir, const QString& kind);

// A list file larger than this is not read: a choice list has tens of items, and a crafted file
// of many megabytes would freeze the drop-downs and the list editor that show it.
inline constexpr qint64 kMaxFileBytes = 1024 * 1024;

// What reading a list file gives.
struct ListText {
    // The file's whole text with every line end made CR LF; "" for a missing, unreadable or
    // too large file.
    QString text;
    // The file is larger than kMaxFileBytes; none of it was read.
    bool tooLarge = false;
};

// Reads a list file. A UTF-8 file with a byte-order mark is read as UTF-8; bytes that are not
// GB18030 become replacement characters without costing the other lines. Something that is not
// a regular file (a folder, a pipe, a device) reads as empty and is never opened.
ListText readListText(const QString& dataDir, const QString& kind);

// What the user is told about a list file larger than kMaxFileBytes, e.g.
// "收支类别列表文件过大（超过1MB），无法读取！".
QString tooLargeText(const QString& kind);

// The non-empty lines of a list text, in order.
QStringList listItems(const QString& text);

// The length of the longest line of a text, in characters (CR and LF both end a line).
qsizetype longestLineLength(const QString& text);

// What saving the editor's text writes: tabs removed; runs of line feeds and of carriage
// returns shortened (ten passes of halving pairs); blanks (half- and full-width spaces) cut
// from both ends; then the CR LF lines without empty ones and without repeats (the first
// occurrence stays, lines compared whole and exactly), joined with CR LF, ends trimmed again.
QString cleanListText(const QString& text);

// Writes the text as GB18030, replacing the file in one step (a failed write leaves the old
// file). False when the file could not be written.
bool writeListText(const QString& dataDir, const QString& kind, const QString& text);

}  // namespace ChoiceListFiles
