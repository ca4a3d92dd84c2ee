#pragma once

#include <QString>

#include <string>
#include <string_view>
#include <vector>

// One loan as read from the ledger: the texts as UTF-8, valid while the reader holds them.
struct LoanFields {
    qint64 id = 0;
    std::string_view name;
    std::string_view time;
    std::string_view order;
    std::string_view kind;
    double amount = 0;
    double outstanding = 0;
    std::string_view account;
    std::string_view remark;
};

// The rows of the loan register, kept compact: the id, the row's number, the loan day and the
// two amounts as numbers, the texts as UTF-8 in one buffer shared by every row. A cell's text is
// made when it is asked for (the view asks only for the rows it paints). Sorting works on keys
// computed from these numbers, each equal to the key of the cell's text.
class LoanRows {
public:
    int size() const { return static_cast<int>(m_shown.size()); }
    bool isEmpty() const { return m_shown.empty(); }

    // Empties the rows, keeping their memory for the rows read next.
    void clear();

    // Appends a loan shown with this number ("序号"); 0 leaves the number cell empty.
    void append(const LoanFields& loan, int number);
    // Rewrites row with the loan in row from of other, keeping row's number.
    void replace(int row, const LoanRows& other, int from);

    // The loan's id; 0 outside the rows.
    qint64 id(int row) const;
    // The text of a cell as the list shows it: "id" and "序号" as numbers, "借款日期" as the
    // loan's date (YYYY-MM-DD, or the stored text when it is no date), the amounts as amount
    // texts, the other columns as stored. Empty outside the rows and columns.
    QString cell(int row, int column) const;

    // The sort key of every row's cell in a column, top to bottom: for each row, what
    // LoanSort::key gives for the cell's text, computed from the numbers where that gives the
    // same value and from the text where it might not.
    std::vector<double> sortKeys(int column) const;

    // Sorts the rows by the keys of a column, rows with equal keys kept in their order. Only the
    // order of the rows changes, never what they hold. Returns the new place of every row, by its
    // place before.
    std::vector<int> sort(int column, bool descending);

private:
    enum Text { NameText, DateText, OrderText, KindText, AccountText, RemarkText, TextCount };
    // The loan day is kept as a day number where the date cell is a plain date of four-digit
    // year; otherwise the date cell is a text of its own.
    static constexpr qint32 kDateIsText = -1;

    struct Entry {
        qint64 id = 0;
        double amount = 0;
        double outstanding = 0;
        qint64 textStart = 0;  // where the row's texts begin in m_text, one after the other
        quint32 textEnd[TextCount] = {};  // the end of each text, counted from textStart
        qint32 number = 0;
        qint32 day = kDateIsText;  // Julian day of the date cell
    };

    const Entry& entryAt(int row) const { return m_entries[m_shown[static_cast<size_t>(row)]]; }
    // The key of every loan in a column, in the order the loans were read.
    std::vector<double> entryKeys(int column) const;
    std::string_view text(const Entry& entry, Text which) const;
    static QString textCell(std::string_view utf8);
    // Appends the texts of a loan to the buffer and points the entry at them.
    void appendTexts(Entry& entry, const std::string_view (&texts)[TextCount]);

    // The loans in the order they were read, and the loan each row shows: a sort reorders only
    // the latter.
    std::vector<Entry> m_entries;
    std::vector<quint32> m_shown;
    std::string m_text;
};
