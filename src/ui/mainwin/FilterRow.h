#pragma once

#include <QDateTime>
#include <QObject>

#include "core/charts/ChartClicks.h"

class QBoxLayout;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class QWidget;
class RecordListController;

// The main window's search row: "根据：" a field, 包含 or 不包含 and a keyword with its "搜索"
// (Enter in the keyword box searches too), then 并且 or 或者 and the time range with its
// "搜索". The boxes are the parent's children, laid out in a row added to the given layout;
// the searches go to the record list's controller. The time range starts as the first of this
// month to the end of today.
class FilterRow : public QObject {
    Q_OBJECT
public:
    FilterRow(RecordListController& controller, const QDateTime& now, QWidget* parent,
              QBoxLayout* layout);

    // The two "搜索" buttons follow the list's commands.
    void setSearchEnabled(bool enabled);
    // The records behind a chart's slice or bar: the boxes are set as the user would set them
    // (the field, 包含, the name, 并且 and the range) and the list searches for them, the name
    // matching the whole category or account. A name the boxes cannot search by hand, the empty
    // one of records without a category or account, still searches exactly.
    void showRecords(const ChartClicks::RecordsAsk& ask);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void searchByKeyword();
    void searchByDate();

    RecordListController& m_controller;
    QComboBox* m_fieldCombo = nullptr;
    QComboBox* m_containsCombo = nullptr;
    QLineEdit* m_keywordEdit = nullptr;
    QPushButton* m_keywordSearch = nullptr;
    QComboBox* m_joinCombo = nullptr;
    QDateTimeEdit* m_dateFrom = nullptr;
    QDateTimeEdit* m_dateTo = nullptr;
    QPushButton* m_dateSearch = nullptr;
};
