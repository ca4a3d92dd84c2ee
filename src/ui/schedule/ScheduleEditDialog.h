#pragma once

#include <QDialog>

#include "core/schedule/Schedule.h"

class AppContext;
class ChoiceComboFiller;
class Prompter;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QSpinBox;

// The form of one schedule: the record it posts (category, 收入 or 支出 and the amount, money
// account, handler, remark), its repetition (every N days, weeks on a weekday, months on a day,
// years on a month and day), the start, the end (none, a date or a number of times) and
// "金额每次确认". For "编辑此后" it also asks from which date the change applies. Controls carry
// object names for the tests.
class ScheduleEditDialog : public QDialog {
    Q_OBJECT
public:
    ScheduleEditDialog(AppContext& context, Prompter& prompter, const QString& title,
                       const Schedule& initial, QWidget* parent = nullptr);

    // Shows the "从此日期起：" row with the date (for "编辑此后").
    void askFromDate(const QDate& from);
    QDate fromDate() const;

    // What the form holds; valid after the dialog was accepted.
    Schedule schedule() const { return m_result; }

    void accept() override;

private:
    void showUnitFields();
    void takeStartAnchors();
    void showEndFields();

    Prompter& m_prompter;
    Schedule m_result;
    ChoiceComboFiller* m_choiceFiller = nullptr;

    QComboBox* m_category = nullptr;
    QComboBox* m_kind = nullptr;
    QLineEdit* m_amount = nullptr;
    QComboBox* m_account = nullptr;
    QComboBox* m_handler = nullptr;
    QLineEdit* m_remark = nullptr;
    QSpinBox* m_every = nullptr;
    QComboBox* m_unit = nullptr;
    QComboBox* m_weekday = nullptr;
    QSpinBox* m_month = nullptr;
    QSpinBox* m_day = nullptr;
    QDateEdit* m_start = nullptr;
    QComboBox* m_end = nullptr;
    QDateEdit* m_endDate = nullptr;
    QSpinBox* m_count = nullptr;
    QCheckBox* m_confirm = nullptr;
    QLabel* m_fromLabel = nullptr;
    QDateEdit* m_from = nullptr;
};
