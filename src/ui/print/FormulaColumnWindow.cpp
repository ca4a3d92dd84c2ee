/*
 * Asks for a name and a formula and adds them as one new column to the given FormulaColumnList.
 * Choosing a column title writes a bracketed reference to it into the formula, which can also be
 * typed by hand. The list is changed only in confirm(), just before the dialog is accepted, so
 * cancelling leaves it as it was.
 */
#include "ui/print/FormulaColumnWindow.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/print/FormulaColumnList.h"
#include "ui/common/Prompter.h"
#include "ui/print/WindowPlacement.h"

namespace {

// The smallest size the window opens with; the constructor takes the size hint instead where that
// is larger.
constexpr int kClientWidth = 380;
constexpr int kClientHeight = 231;

}  // namespace

FormulaColumnWindow::FormulaColumnWindow(const QStringList& columnTitles,
                                         FormulaColumnList& columns, Prompter& prompter,
                                         QWidget* parent)
    : QDialog(parent), m_columns(columns), m_prompter(prompter) {
    setWindowTitle(kTitle);
    setModal(true);

    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(QStringLiteral("nameEdit"));
    m_columnBox = new QComboBox(this);
    m_columnBox->setObjectName(QStringLiteral("columnBox"));
    m_columnBox->addItems(columnTitles);
    // Nothing chosen at first, so choosing the first column appends it too.
    m_columnBox->setCurrentIndex(-1);
    // The activated signal comes from the user's choice only, and also when the same entry is
    // chosen again, so a column can be referred to twice in one formula.
    connect(m_columnBox, &QComboBox::activated, this, &FormulaColumnWindow::appendReference);
    m_formulaEdit = new QLineEdit(this);
    m_formulaEdit->setObjectName(QStringLiteral("formulaEdit"));

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("新增列名:"), m_nameEdit);
    fields->addRow(QStringLiteral("相关计算列:"), m_columnBox);
    fields->addRow(QStringLiteral("公式:"), m_formulaEdit);

    auto* operators =
        new QLabel(QStringLiteral("运算符号说明：支持嵌套括号、“^”、“+”、“-”、“*”、“/”"), this);
    operators->setObjectName(QStringLiteral("operatorsLabel"));
    auto* sample = new QLabel(QStringLiteral("公式样式:[第一列]*12(52+13)/(14-3)-[第三列]"), this);
    sample->setObjectName(QStringLiteral("sampleLabel"));

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(ok, &QPushButton::clicked, this, &FormulaColumnWindow::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(operators);
    layout->addWidget(sample);
    layout->addStretch(1);
    layout->addLayout(buttons);

    // The help lines are not wrapped (a wrap would break them inside a word): the window is as
    // wide as they need, in whatever font and scaling, and never narrower.
    setMinimumWidth(minimumSizeHint().width());
    // Done after the layout is filled, since the hints depend on it. With a hint of 420 by 200 the
    // window opens at 420 by 231.
    resize(std::max(kClientWidth, sizeHint().width()),
           std::max(kClientHeight, sizeHint().height()));
    // Centring needs the final size, so it follows the resize.
    WindowPlacement::centreOnOwner(*this);
    m_nameEdit->setFocus();
}

void FormulaColumnWindow::appendReference(int index) {
    if (index < 0) {
        return;
    }
    // The reference goes to the end of the formula, wherever the cursor was: "2*" and the title
    // "金额" give "2*[金额]".
    m_formulaEdit->setText(m_formulaEdit->text() + QLatin1Char('[') + m_columnBox->itemText(index) +
                           QLatin1Char(']'));
    m_formulaEdit->setFocus();
    // With the focus back and the cursor at the end, the user can type the next operator straight
    // away.
    m_formulaEdit->setCursorPosition(static_cast<int>(m_formulaEdit->text().size()));
}

void FormulaColumnWindow::confirm() {
    // A missing text leaves the dialog open with what was typed, so the user can complete it.
    if (m_nameEdit->text().isEmpty() || m_formulaEdit->text().isEmpty()) {
        m_prompter.prompt(this, Prompter::Icon::Error, kErrorTitle, kErrorText, QMessageBox::Ok);
        return;
    }
    // Added before accept(), so a caller that sees the dialog accepted finds the column already in
    // the list.
    m_columns.add({m_nameEdit->text(), m_formulaEdit->text()});
    accept();
}
