/*
 * Connects the search boxes of the main window to the record list's controller. The row has two
 * separate halves: the keyword button sends the field, the containment choice and the text, and
 * the date button sends the join word and the range. showRecords() takes a third path, filling the
 * boxes from a chart's request and starting one search with values from that request. The
 * controller is held by reference and has to outlive the row.
 */
#include "ui/mainwin/FilterRow.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/recordlist/RecordListController.h"
#include "ui/common/DateTimeBox.h"

FilterRow::FilterRow(RecordListController& controller, const QDateTime& now, QWidget* parent,
                     QBoxLayout* layout)
    : QObject(parent), m_controller(controller) {
    m_fieldCombo = new QComboBox(parent);
    m_fieldCombo->setObjectName(QStringLiteral("fieldCombo"));
    m_fieldCombo->addItems({QStringLiteral("收支类别"), QStringLiteral("收支账户"),
                            QStringLiteral("经手人"), QStringLiteral("备注")});
    // No field is chosen at first, so currentText() is empty until the user picks one.
    m_fieldCombo->setCurrentIndex(-1);
    m_fieldCombo->setMinimumWidth(90);

    m_containsCombo = new QComboBox(parent);
    m_containsCombo->setObjectName(QStringLiteral("containsCombo"));
    m_containsCombo->addItems({QStringLiteral("包含"), QStringLiteral("不包含")});
    // Connected after the items are added, so the automatic selection of the first item does not
    // call the controller during construction.
    connect(m_containsCombo, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        m_controller.setKeywordNegated(text == QStringLiteral("不包含"));
    });

    m_keywordEdit = new QLineEdit(parent);
    m_keywordEdit->setObjectName(QStringLiteral("keywordEdit"));
    m_keywordEdit->setFixedWidth(130);
    m_keywordEdit->installEventFilter(this);
    // Enter in the keyword box searches, as the button next to it does.
    connect(m_keywordEdit, &QLineEdit::returnPressed, this, [this] {
        // Return is still reported while the button is disabled, hence the check. The button is
        // created further down, but this code runs only on a key press.
        if (m_keywordSearch->isEnabled()) {
            searchByKeyword();
        }
    });

    m_keywordSearch = new QPushButton(QStringLiteral("搜索"), parent);
    m_keywordSearch->setObjectName(QStringLiteral("keywordSearch"));
    connect(m_keywordSearch, &QPushButton::clicked, this, &FilterRow::searchByKeyword);

    m_joinCombo = new QComboBox(parent);
    m_joinCombo->setObjectName(QStringLiteral("joinCombo"));
    m_joinCombo->addItems({QStringLiteral("并且"), QStringLiteral("或者")});

    m_dateFrom = DateTimeBox::dateTime(parent, QStringLiteral("dateFrom"));
    m_dateTo = DateTimeBox::dateTime(parent, QStringLiteral("dateTo"));

    m_dateSearch = new QPushButton(QStringLiteral("搜索"), parent);
    m_dateSearch->setObjectName(QStringLiteral("dateSearch"));
    connect(m_dateSearch, &QPushButton::clicked, this, &FilterRow::searchByDate);

    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(new QLabel(QStringLiteral("根据："), parent));
    row->addWidget(m_fieldCombo);
    row->addWidget(m_containsCombo);
    row->addWidget(m_keywordEdit);
    row->addWidget(m_keywordSearch);
    row->addSpacing(12);
    row->addWidget(m_joinCombo);
    row->addWidget(new QLabel(QStringLiteral("时间从："), parent));
    row->addWidget(m_dateFrom);
    row->addWidget(new QLabel(QStringLiteral("到"), parent));
    row->addWidget(m_dateTo);
    row->addWidget(m_dateSearch);
    row->addStretch(1);
    layout->addLayout(row);

    // With now at 2024-03-15 10:20 the boxes show 2024-03-01 00:00:00 to 2024-03-15 23:59:59.
    // Filling them starts no search here.
    m_dateFrom->setDateTime(
        QDateTime(QDate(now.date().year(), now.date().month(), 1), QTime(0, 0)));
    m_dateTo->setDateTime(QDateTime(now.date(), QTime(23, 59, 59)));
}

void FilterRow::setSearchEnabled(bool enabled) {
    m_keywordSearch->setEnabled(enabled);
    m_dateSearch->setEnabled(enabled);
}

bool FilterRow::eventFilter(QObject* watched, QEvent* event) {
    // The type is tested before the cast, since only key events are QKeyEvent objects. Returning
    // true ends the handling here, so the line edit does not see the key as well.
    if (watched == m_keywordEdit && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::SelectAll)) {
        m_keywordEdit->selectAll();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void FilterRow::showRecords(const ChartClicks::RecordsAsk& ask) {
    const QString pattern = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    const QDateTime from = QDateTime::fromString(ask.from, pattern);
    const QDateTime to = QDateTime::fromString(ask.to, pattern);
    // Text that does not fit the pattern gives an invalid time. The request is then dropped before
    // any box has changed, so the row and the list still agree.
    if (!from.isValid() || !to.isValid()) {
        return;
    }
    QString field;
    if (ask.field == ChartClicks::RecordsAsk::Field::Category) {
        field = QStringLiteral("收支类别");
    } else if (ask.field == ChartClicks::RecordsAsk::Field::Account) {
        field = QStringLiteral("收支账户");
    } else if (ask.field == ChartClicks::RecordsAsk::Field::Handler) {
        field = QStringLiteral("经手人");
    }
    // For any other kind of request field stays empty, findText() gives -1 and the combo box shows
    // no choice, as at the start.
    m_fieldCombo->setCurrentIndex(m_fieldCombo->findText(field));
    // If 不包含 was chosen, this change also reaches the controller through the combo's signal, so
    // the negation is cleared before the search below.
    m_containsCombo->setCurrentIndex(0);
    m_keywordEdit->setText(field.isEmpty() ? QString() : ask.name);
    m_joinCombo->setCurrentIndex(0);
    m_dateFrom->setDateTime(from);
    m_dateTo->setDateTime(to);
    // The name comes from the request and not from the keyword box, which is left blank when there
    // is no field.
    m_controller.searchRecordsOf(field, ask.name, from, to);
}

void FilterRow::searchByKeyword() {
    m_controller.searchByKeyword(m_fieldCombo->currentText(), m_containsCombo->currentText(),
                                 m_keywordEdit->text());
}

// The keyword boxes are not read here, so a keyword typed but not yet searched for is not passed
// along.
void FilterRow::searchByDate() {
    m_controller.searchByDate(m_joinCombo->currentText(), m_dateFrom->dateTime(),
                              m_dateTo->dateTime());
}
