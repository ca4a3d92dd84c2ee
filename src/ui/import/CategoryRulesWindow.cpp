/*
 * Builds a modal editor over a plain table of texts: rules become rows through RuleTexts on the
 * way in, and the rows become rules again only when the user saves. The table is the sole working
 * copy, so adding, deleting and typing touch no stored rule until saved is emitted. A failed parse
 * leaves the dialog open with the edits intact, and cancelling emits nothing.
 */
#include "ui/import/CategoryRulesWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "core/import/RuleTexts.h"
#include "ui/common/Prompter.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 420;

}  // namespace

CategoryRulesWindow::CategoryRulesWindow(const QList<ImportRule>& rules, Prompter& prompter,
                                         QWidget* parent)
    : QDialog(parent),
      m_prompter(prompter),
      m_table(new QTableWidget(0, RuleTexts::kColumnCount, this)) {
    setObjectName(QStringLiteral("categoryRulesWindow"));
    setWindowTitle(kTitle);
    resize(kWidth, kHeight);
    auto* hint =
        new QLabel(QStringLiteral("交易对方或商品说明含有关键字（且金额在范围内）的账单记录，"
                                  "导入时归入所填的收支类别；排在前面的规则优先。"),
                   this);
    hint->setWordWrap(true);
    m_table->setObjectName(QStringLiteral("rulesTable"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("关键字"), QStringLiteral("最小金额"),
                                        QStringLiteral("最大金额"), QStringLiteral("收支类别"),
                                        QStringLiteral("收支账户")});
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->setVisible(false);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Rows are appended in list order and save reads them back from top to bottom, so the priority
    // the hint speaks of survives an edit.
    for (const ImportRule& rule : rules) {
        addRow(RuleTexts::textsOf(rule));
    }

    auto* add = new QPushButton(QStringLiteral("添加"), this);
    add->setObjectName(QStringLiteral("addButton"));
    connect(add, &QPushButton::clicked, this, [this] {
        // A list of kColumnCount empty strings gives a blank row. The cursor then goes to its
        // keyword cell, which is in the last row because addRow appends.
        addRow(QStringList(RuleTexts::kColumnCount));
        m_table->setCurrentCell(m_table->rowCount() - 1, RuleTexts::kKeyword);
    });
    auto* remove = new QPushButton(QStringLiteral("删除"), this);
    remove->setObjectName(QStringLiteral("deleteButton"));
    connect(remove, &QPushButton::clicked, this, &CategoryRulesWindow::removeSelected);
    auto* ok = new QPushButton(QStringLiteral("保存"), this);
    ok->setObjectName(QStringLiteral("saveButton"));
    connect(ok, &QPushButton::clicked, this, &CategoryRulesWindow::save);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(m_table, 1);
    layout->addLayout(buttons);
}

void CategoryRulesWindow::addRow(const QStringList& texts) {
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    for (int column = 0; column < RuleTexts::kColumnCount; ++column) {
        // Every cell gets an item, and the table owns it. value() yields an empty string past the
        // end, so a short list leaves blank cells instead of reading out of range.
        m_table->setItem(row, column, new QTableWidgetItem(texts.value(column)));
    }
}

void CategoryRulesWindow::removeSelected() {
    // With whole rows selected, one row reports an index for each column; the set reduces these to
    // one entry per row.
    QSet<int> rows;
    for (const QModelIndex& index : m_table->selectionModel()->selectedIndexes()) {
        rows.insert(index.row());
    }
    // A current cell can remain when nothing is selected, so its row is used then. currentRow() is
    // -1 when there is no current cell.
    if (rows.isEmpty() && m_table->currentRow() >= 0) {
        rows.insert(m_table->currentRow());
    }
    if (rows.isEmpty()) {
        m_prompter.remind(this, QStringLiteral("请先选择要删除的规则！"));
        return;
    }
    QList<int> ordered(rows.cbegin(), rows.cend());
    // Rows go from the bottom up because each removal shifts the rows below it. With 1 and 3
    // selected, removing 1 first would move row 3 to 2, and removeRow(3) would then take the old
    // row 4.
    std::sort(ordered.begin(), ordered.end(), std::greater<>());
    for (int row : ordered) {
        m_table->removeRow(row);
    }
}

void CategoryRulesWindow::save() {
    QList<QStringList> rows;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        QStringList texts;
        for (int column = 0; column < RuleTexts::kColumnCount; ++column) {
            const QTableWidgetItem* item = m_table->item(row, column);
            texts.append(item != nullptr ? item->text() : QString());
        }
        rows.append(texts);
    }
    const RuleTexts::Parsed parsed = RuleTexts::parse(rows);
    if (!parsed.problem.isEmpty()) {
        m_prompter.remind(this, parsed.problem);
        return;
    }
    // The dialog closes before the signal, so anything a receiver asks appears without it in
    // front. Emitting afterwards still works with WA_DeleteOnClose, since that deletion waits for
    // the event loop.
    accept();
    emit saved(parsed.rules);
}
