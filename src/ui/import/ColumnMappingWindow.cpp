/*
 * Asks the user to match bill fields to the columns of a table, one drop-down per field.
 * ColumnMapping::guess supplies the first selections, and confirm collects what the drop-downs
 * show into a new mapping. Columns are identified by header name throughout, not by position. The
 * result leaves through mapped only when the mapping is complete.
 */
#include "ui/import/ColumnMappingWindow.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/common/Prompter.h"

ColumnMappingWindow::ColumnMappingWindow(const QStringList& headerNames, Prompter& prompter,
                                         QWidget* parent, const QList<QStringList>& sampleRows)
    : QDialog(parent), m_prompter(prompter) {
    setObjectName(QStringLiteral("columnMappingWindow"));
    setWindowTitle(kTitle);
    const ColumnMapping guess = ColumnMapping::guess(headerNames, sampleRows);
    // The "no column" entry must stay first: index 0 means unmapped both here and in confirm.
    QStringList choices{kNoColumn};
    for (const QString& name : headerNames) {
        // Unnamed columns cannot be chosen. Leaving them out makes list positions differ from
        // column positions, which is harmless because the mapping stores names.
        if (!name.isEmpty()) {
            choices.append(name);
        }
    }
    auto* hint = new QLabel(
        QStringLiteral("这个表格不是支付宝、微信支付或已知银行的账单。请指出各项内容在哪一列"
                       "（至少要有交易时间和金额，或收入金额、支出金额）："),
        this);
    hint->setWordWrap(true);
    auto* form = new QFormLayout;
    // This array fixes the order of the form rows; m_combos is a hash and keeps none.
    const BillField shown[] = {BillField::Time,    BillField::Amount,    BillField::Income,
                               BillField::Expense, BillField::Direction, BillField::Counterparty,
                               BillField::Item,    BillField::Method,    BillField::TransactionId,
                               BillField::Remark};
    for (BillField field : shown) {
        auto* combo = new QComboBox(this);
        combo->setObjectName(QStringLiteral("field%1").arg(static_cast<int>(field)));
        combo->addItems(choices);
        const QString guessed = guess.columns.value(field);
        // With the headers 时间 and 金额, a guess of 金额 selects index 2, after the "no column" entry
        // and 时间.
        combo->setCurrentIndex(guessed.isEmpty() ? 0 : static_cast<int>(choices.indexOf(guessed)));
        form->addRow(billFieldName(field) + QStringLiteral("："), combo);
        m_combos.insert(field, combo);
    }
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("okButton"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(ok, &QPushButton::clicked, this, &ColumnMappingWindow::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void ColumnMappingWindow::confirm() {
    ColumnMapping mapping;
    for (auto it = m_combos.cbegin(); it != m_combos.cend(); ++it) {
        // Index 0 and the no-selection index -1 are both skipped, so an unmapped field is absent
        // from the mapping instead of holding an empty name.
        if (it.value()->currentIndex() > 0) {
            mapping.columns.insert(it.key(), it.value()->currentText());
        }
    }
    // The dialog stays open on an incomplete mapping, so the choices already made are kept.
    if (!mapping.isComplete()) {
        m_prompter.remind(
            this, QStringLiteral("请至少指出交易时间和金额（或收入金额、支出金额）所在的列！"));
        return;
    }
    accept();
    emit mapped(mapping);
}
