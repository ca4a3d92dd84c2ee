/*
 * Shows the imports it is given in a three-column table and hands back the one the user picks. The
 * constructor keeps a copy of the entries and fills table row n from entry n, so the current row
 * number is enough to find the entry again. Nothing is undone here: the window closes and
 * undoRequested carries the entry to whoever is connected.
 */
#include "ui/import/ImportUndoWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 560;
constexpr int kHeight = 320;
constexpr int kTimeWidth = 160;
constexpr int kCountWidth = 80;

}  // namespace

ImportUndoWindow::ImportUndoWindow(const QList<ImportLedger::ImportEntry>& entries, QWidget* parent)
    : QDialog(parent), m_entries(entries) {
    setObjectName(QStringLiteral("importUndoWindow"));
    setWindowTitle(kTitle);
    resize(kWidth, kHeight);

    auto* hint = new QLabel(entries.isEmpty() ? QStringLiteral("还没有导入过账单。")
                                              : QStringLiteral("选择一次导入，撤销它存入的记录："),
                            this);
    m_table = new QTableWidget(static_cast<int>(entries.size()), 3, this);
    m_table->setObjectName(QStringLiteral("importList"));
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("导入时间"), QStringLiteral("账单文件"), QStringLiteral("记录数")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->setColumnWidth(0, kTimeWidth);
    // The file name takes what the fixed columns leave: about 560 - 160 - 80 = 320, less margins
    // and frame.
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_table->setColumnWidth(2, kCountWidth);
    for (int row = 0; row < entries.size(); ++row) {
        const ImportLedger::ImportEntry& entry = entries.at(row);
        m_table->setItem(row, 0, new QTableWidgetItem(entry.time));
        m_table->setItem(row, 1, new QTableWidgetItem(entry.fileName));
        auto* count = new QTableWidgetItem(QString::number(entry.count));
        count->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_table->setItem(row, 2, count);
    }
    // With rows present one is chosen from the start, so the undo button works without a click in
    // the table first.
    if (!entries.isEmpty()) {
        m_table->selectRow(0);
    }

    m_undo = new QPushButton(QStringLiteral("撤销这次导入"), this);
    m_undo->setObjectName(QStringLiteral("undoImportButton"));
    m_undo->setEnabled(!entries.isEmpty());
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_undo, &QPushButton::clicked, this, [this] {
        const int row = m_table->currentRow();
        // currentRow() is -1 when the table has no current cell; at() must not be reached with an
        // index outside the list.
        if (row < 0 || row >= m_entries.size()) {
            return;
        }
        const ImportLedger::ImportEntry entry = m_entries.at(row);
        // The window is hidden before the signal goes out, so directly connected slots run with
        // the list already closed.
        accept();
        emit undoRequested(entry);
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_undo);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(m_table);
    layout->addLayout(buttons);
}
