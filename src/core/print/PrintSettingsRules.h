#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/print/ReportRequest.h"

struct ReportConfig;

// The rules of the print settings window, without widgets: which columns are ticked and the sum
// list derived from them, the four background-colour choices that exclude each other, whether
// the request can be made and the message when not, and the window that opened empty because a
// print preview was open. The window shows this state in its widgets and tells it every click.
class PrintSettingsRules {
public:
    // The four colour choices, in the order of their boxes.
    enum class ColourChoice { Default, BuiltIn, Rows, Columns };

    // One entry of the sum list: a column title or a formula column's name, and its tick.
    struct SumEntry {
        QString title;
        bool ticked = false;
        bool operator==(const SumEntry&) const = default;
    };

    // The list's columns, all ticked; the sum list holds every title, none ticked.
    void setColumns(const QStringList& titles);
    // A window opened while a preview was open: no columns, and it never touches the kept
    // settings (its unticked "保存配置" would delete the file the user chose to keep).
    void openEmpty();
    bool openedEmpty() const { return m_openedEmpty; }
    bool touchesKeptSettings() const { return !m_openedEmpty; }

    // A column ticked joins the end of the sum list unticked unless the list holds it already;
    // a column unticked leaves the sum list (every entry of its title).
    void setColumnTicked(int column, bool ticked);
    QStringList columnTitles() const { return m_titles; }
    bool isColumnTicked(int column) const;
    QList<int> tickedColumns() const;
    QStringList tickedColumnTitles() const;

    const QList<SumEntry>& sumList() const { return m_sums; }
    void setSumTicked(int row, bool ticked);
    QStringList tickedSumTitles() const;
    // "打印统计": the sum list becomes the ticked columns, then the formula columns, none ticked.
    void refillSumList(const QStringList& formulaNames);
    // A formula column added: it joins the end of the sum list unticked.
    void formulaAdded(const QString& name);
    // A formula column deleted: it leaves the sum list.
    void formulaDeleted(const QString& name);

    // Ticking a choice unticks the others; unticking leaves none ticked. The row pickers are on
    // only while "自定义行" is ticked, the column pickers only while "自定义列" is.
    void setColourTicked(ColourChoice choice, bool ticked);
    bool isColourTicked(ColourChoice choice) const { return m_colour == choice; }
    bool rowPickersEnabled() const { return m_colour == ColourChoice::Rows; }
    bool columnPickersEnabled() const { return m_colour == ColourChoice::Columns; }
    // The kept choices, ticked in an order that lets the row colours win over the column colours.
    void showConfigColours(const ReportConfig& config);

    // The message that keeps the request from being made with these totals, or empty: no
    // column ticked, or for the statistics row no entry of the sum list ticked.
    QString requestProblem(ReportRequest::Totals totals) const;

    // "打印日期:" and the date as 2024年6月5日.
    static QString dateLine(const QDate& date);

    static inline const QString kDatePrefix = QStringLiteral("打印日期:");
    static inline const QString kErrorTitle = QStringLiteral("错误");
    static inline const QString kNoColumnText = QStringLiteral("没有选择要进行打印的列！");
    static inline const QString kNoSumColumnText = QStringLiteral("没有选择要进行统计的列！");
    static inline const QString kNoticeTitle = QStringLiteral("提示");
    static inline const QString kNothingToDeleteText = QStringLiteral("没有选择任何要删除的列名！");
    static inline const QString kFileLostText = QStringLiteral("重要文件丢失！");
    static inline const QString kNotAListText = QStringLiteral("非报表型列表框，不能预览");
    static inline const QString kNoTemplateText = QStringLiteral("找不到打印表格模板！");

private:
    void removeSums(const QString& title);

    QStringList m_titles;
    QList<bool> m_ticked;
    QList<SumEntry> m_sums;
    std::optional<ColourChoice> m_colour;  // none ticked until the settings are shown
    bool m_openedEmpty = false;
};
