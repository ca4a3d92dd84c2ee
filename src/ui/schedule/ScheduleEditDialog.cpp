/*
 * Lets the user edit one schedule as a form and hands back a changed copy. The constructor fills
 * every control from the initial schedule, and three signals keep dependent fields in step: the
 * unit and end boxes decide which fields are visible, and a new start date resets the weekday,
 * month and day. Several combo box indexes are used directly as enum values, so the order of their
 * items matters. accept() is where input is checked and the result written, so schedule() still
 * returns the initial value after a cancel or a refused entry.
 */
#include "ui/schedule/ScheduleEditDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/records/AmountExpression.h"
#include "core/records/ChoiceListFiles.h"
#include "core/schedule/ScheduleTexts.h"
#include "ui/common/AppIcon.h"
#include "ui/common/ChoiceComboFiller.h"
#include "ui/common/DateTimeBox.h"
#include "ui/common/Prompter.h"

namespace {

// The values are the item indexes of m_end, so a new choice has to be added at the same position
// here and in its addItems() call.
enum EndChoice { NoEnd = 0, EndByDate, EndByCount };

// NoInsert keeps typed text out of the drop-down when Enter is pressed. accept() reads
// currentText(), so a value that is not in the list is still taken.
QComboBox* editableCombo(QWidget* parent, const char* name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

QDateEdit* dateBox(QWidget* parent, const char* name, const QDate& date) {
    QDateEdit* box = DateTimeBox::date(parent, QString::fromLatin1(name));
    box->setDate(date);
    return box;
}

// The range has to be set before the value. A new QSpinBox allows 0 to 99 and clamps whatever it
// is given, so an interval of 500 set first would end up as 99. A value outside low and high is
// clamped in the same way without any message.
QSpinBox* spinBox(QWidget* parent, const char* name, int low, int high, int value,
                  const QString& suffix = {}) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(low, high);
    box->setValue(value);
    box->setSuffix(suffix);
    return box;
}

}  // namespace

// m_result starts as a full copy of the initial schedule, so fields without a control, such as id
// and paused, pass through the dialog unchanged.
ScheduleEditDialog::ScheduleEditDialog(AppContext& context, Prompter& prompter,
                                       const QString& title, const Schedule& initial,
                                       QWidget* parent)
    : QDialog(parent), m_prompter(prompter), m_result(initial) {
    setWindowTitle(title);
    setWindowIcon(appIcon());
    m_choiceFiller = new ChoiceComboFiller(context, prompter, this);
    const EntryRow& record = initial.record;
    const Recurrence& r = initial.recurrence;

    m_category = editableCombo(this, "categoryBox");
    m_choiceFiller->fill(ChoiceListFiles::kCategories, m_category, record.category,
                         ChoiceComboFiller::Value::SetText);
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("kindBox"));
    m_kind->addItems({QStringLiteral("支出"), QStringLiteral("收入")});
    // The kind is not stored as such: a non-empty income text means 收入, anything else 支出. A record
    // with both amounts empty therefore opens as 支出 with an empty amount.
    m_kind->setCurrentIndex(record.income.isEmpty() ? 0 : 1);
    m_amount = new QLineEdit(record.income.isEmpty() ? record.expense : record.income, this);
    m_amount->setObjectName(QStringLiteral("amountEdit"));
    auto* amountRow = new QHBoxLayout;
    amountRow->addWidget(m_kind);
    amountRow->addWidget(m_amount, 1);
    amountRow->addWidget(new QLabel(QStringLiteral("元"), this));
    m_account = editableCombo(this, "accountBox");
    m_choiceFiller->fill(ChoiceListFiles::kAccounts, m_account, record.account,
                         ChoiceComboFiller::Value::SetText);
    m_handler = editableCombo(this, "handlerBox");
    m_choiceFiller->fill(ChoiceListFiles::kHandlers, m_handler, record.handler,
                         ChoiceComboFiller::Value::SetText);
    m_remark = new QLineEdit(record.remark, this);
    m_remark->setObjectName(QStringLiteral("remarkEdit"));

    m_every = spinBox(this, "everySpin", 1, 1000, r.every);
    m_unit = new QComboBox(this);
    m_unit->setObjectName(QStringLiteral("unitBox"));
    m_unit->addItems(
        {QStringLiteral("天"), QStringLiteral("周"), QStringLiteral("月"), QStringLiteral("年")});
    // The index is the numeric value of Recurrence::Unit, and accept() casts it back. The four
    // items above must stay in the order of that enum, or a schedule would be shown and saved with
    // the wrong unit.
    m_unit->setCurrentIndex(static_cast<int>(r.unit));
    m_weekday = new QComboBox(this);
    m_weekday->setObjectName(QStringLiteral("weekdayBox"));
    for (int day = 1; day <= 7; ++day) {
        m_weekday->addItem(ScheduleTexts::weekdayName(day));
    }
    // Weekdays are stored as 1 to 7 and the box counts from 0, so weekday 3 selects index 2.
    // accept() adds the 1 again.
    m_weekday->setCurrentIndex(r.weekday - 1);
    m_month = spinBox(this, "monthSpin", 1, 12, r.month, QStringLiteral(" 月"));
    m_day = spinBox(this, "daySpin", 1, 31, r.dayOfMonth, QStringLiteral(" 日"));
    m_day->setToolTip(QStringLiteral("大于当月天数时记在当月最后一天"));
    auto* repeatRow = new QHBoxLayout;
    repeatRow->addWidget(new QLabel(QStringLiteral("每"), this));
    repeatRow->addWidget(m_every);
    repeatRow->addWidget(m_unit);
    repeatRow->addWidget(m_weekday);
    repeatRow->addWidget(m_month);
    repeatRow->addWidget(m_day);
    repeatRow->addStretch(1);

    m_start = dateBox(this, "startDate", r.start);
    m_end = new QComboBox(this);
    m_end->setObjectName(QStringLiteral("endBox"));
    m_end->addItems(
        {QStringLiteral("不结束"), QStringLiteral("到日期结束"), QStringLiteral("按次数结束")});
    // A valid end date takes precedence over a count. With no end date, a count of 12 selects
    // EndByCount and a count of 0 selects NoEnd.
    m_end->setCurrentIndex(r.end.isValid() ? EndByDate : r.count > 0 ? EndByCount : NoEnd);
    // The end date and the count get usable values even when the schedule has neither, so
    // switching the end choice offers something sensible: one year after the start, or 12 times.
    m_endDate = dateBox(this, "endDate", r.end.isValid() ? r.end : r.start.addYears(1));
    m_count =
        spinBox(this, "countSpin", 1, 10000, r.count > 0 ? r.count : 12, QStringLiteral(" 次"));
    auto* endRow = new QHBoxLayout;
    endRow->addWidget(m_end);
    endRow->addWidget(m_endDate);
    endRow->addWidget(m_count);
    endRow->addStretch(1);

    m_confirm = new QCheckBox(QStringLiteral("金额每次确认"), this);
    m_confirm->setObjectName(QStringLiteral("confirmCheck"));
    m_confirm->setToolTip(QStringLiteral("金额每次不同（如水电费）：到期时核对金额后再记账"));
    m_confirm->setChecked(initial.confirmAmount);

    m_fromLabel = new QLabel(QStringLiteral("从此日期起："), this);
    m_from = dateBox(this, "fromDate", r.start);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("收支类别："), m_category);
    form->addRow(QStringLiteral("金额："), amountRow);
    form->addRow(QStringLiteral("收支账户："), m_account);
    form->addRow(QStringLiteral("经手人："), m_handler);
    form->addRow(QStringLiteral("备注："), m_remark);
    form->addRow(QStringLiteral("重复："), repeatRow);
    form->addRow(QStringLiteral("开始日期："), m_start);
    form->addRow(QStringLiteral("结束："), endRow);
    form->addRow(QString(), m_confirm);
    form->addRow(m_fromLabel, m_from);
    // The row stays hidden unless askFromDate() is called; label and box are separate widgets, so
    // both need hiding.
    m_fromLabel->hide();
    m_from->hide();

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("okButton"));
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &ScheduleEditDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ScheduleEditDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // Connected only now that the controls hold the stored values. takeStartAnchors() overwrites
    // the day fields, so running it while filling would turn a schedule that starts on the 10th
    // but repeats on day 31 into one for day 10. As no signal has reached the two visibility slots
    // yet, they are called once by hand.
    connect(m_unit, &QComboBox::currentIndexChanged, this, &ScheduleEditDialog::showUnitFields);
    connect(m_start, &QDateEdit::dateChanged, this, &ScheduleEditDialog::takeStartAnchors);
    connect(m_end, &QComboBox::currentIndexChanged, this, &ScheduleEditDialog::showEndFields);
    showUnitFields();
    showEndFields();
}

// Call this before exec(). The date is only a proposal, which the user can change.
void ScheduleEditDialog::askFromDate(const QDate& from) {
    m_from->setDate(from);
    m_fromLabel->show();
    m_from->show();
}

// Without askFromDate() this is the start date the dialog was opened with; later edits of the
// start box do not reach it.
QDate ScheduleEditDialog::fromDate() const {
    return m_from->date();
}

// Hidden fields keep their values, and accept() stores them too, whatever the unit is.
void ScheduleEditDialog::showUnitFields() {
    const auto unit = static_cast<Recurrence::Unit>(m_unit->currentIndex());
    m_weekday->setVisible(unit == Recurrence::Unit::Weeks);
    m_month->setVisible(unit == Recurrence::Unit::Years);
    m_day->setVisible(unit == Recurrence::Unit::Months || unit == Recurrence::Unit::Years);
}

// Sets all three fields, visible or not, so they also fit if the unit is switched afterwards.
// Wednesday 2024-05-15 gives weekday index 2, month 5 and day 15. A day picked by hand is lost
// when the start changes, so it has to be chosen after the start date.
void ScheduleEditDialog::takeStartAnchors() {
    const QDate start = m_start->date();
    m_weekday->setCurrentIndex(start.dayOfWeek() - 1);
    m_month->setValue(start.month());
    m_day->setValue(start.day());
}

void ScheduleEditDialog::showEndFields() {
    m_endDate->setVisible(m_end->currentIndex() == EndByDate);
    m_count->setVisible(m_end->currentIndex() == EndByCount);
}

// Each failed check reminds the user, focuses the field and returns without calling
// QDialog::accept(), which keeps the dialog open with its input intact. Only the first problem is
// reported per attempt.
void ScheduleEditDialog::accept() {
    const QString category = m_category->currentText().trimmed();
    if (category.isEmpty()) {
        m_prompter.remind(this, QStringLiteral("请先输入收支类别！"));
        m_category->setFocus();
        return;
    }
    // An expression that gives no result and one that gives an empty text are both refused. The
    // evaluated text is what gets stored, not what was typed.
    const std::optional<QString> amount = evaluateAmountExpression(m_amount->text().trimmed());
    if (!amount || amount->isEmpty()) {
        m_prompter.remind(this, QStringLiteral("请输入正确的金额！"));
        m_amount->setFocus();
        return;
    }
    // The same day for start and end is allowed. The check is skipped for the other end choices,
    // so a leftover date in the hidden box cannot block saving.
    if (m_end->currentIndex() == EndByDate && m_endDate->date() < m_start->date()) {
        m_prompter.remind(this, QStringLiteral("结束日期不能早于开始日期！"));
        m_endDate->setFocus();
        return;
    }
    Schedule s = m_result;
    const bool income = m_kind->currentIndex() == 1;
    // The values are positional: income comes before expense, and exactly one of them is filled.
    // The constructor relies on that to pick the kind again. The remark is the one text kept
    // untrimmed.
    s.record = {category,
                income ? *amount : QString(),
                income ? QString() : *amount,
                m_account->currentText().trimmed(),
                m_handler->currentText().trimmed(),
                m_remark->text()};
    Recurrence& r = s.recurrence;
    r.unit = static_cast<Recurrence::Unit>(m_unit->currentIndex());
    r.every = m_every->value();
    r.weekday = m_weekday->currentIndex() + 1;
    r.month = m_month->value();
    r.dayOfMonth = m_day->value();
    r.start = m_start->date();
    // An invalid date and a count of 0 both mean "not used", so at most one of the two limits is
    // ever set, even if the schedule came in with both.
    r.end = m_end->currentIndex() == EndByDate ? m_endDate->date() : QDate();
    r.count = m_end->currentIndex() == EndByCount ? m_count->value() : 0;
    s.confirmAmount = m_confirm->isChecked();
    m_result = s;
    QDialog::accept();
}
