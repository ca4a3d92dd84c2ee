/*
 * Drives the import of a bill from file to stored records, leaving the work to the controller and
 * reacting to its signals. Opening a file leads to previewReady or previewFailed, and either may
 * start another read after a question about columns, date order or a password. The ticked rows of
 * the shared preview model are then stored, and imported or importFailed reports the result. Undo
 * runs in steps: read the imports, list them, read the plan of the chosen one, ask, then remove.
 * Busy changes and model changes all end in showCounts, which decides what the buttons allow.
 */
#include "ui/import/ImportBillsWindow.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

#include "core/import/ImportBillsController.h"
#include "core/import/ImportPreviewModel.h"
#include "core/records/ChoiceListFiles.h"
#include "ui/budget/BudgetSaveWarning.h"
#include "ui/common/ChoiceComboFiller.h"
#include "ui/common/Prompter.h"
#include "ui/import/CategoryRulesWindow.h"
#include "ui/import/ColumnMappingWindow.h"
#include "ui/import/ImportPreviewDelegate.h"
#include "ui/import/ImportUndoWindow.h"

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 620;
constexpr int kTickWidth = 44;
constexpr int kStatusWidth = 70;
constexpr int kTimeWidth = 150;
constexpr int kCategoryWidth = 110;
constexpr int kAccountWidth = 120;
constexpr int kAmountWidth = 80;
constexpr int kHandlerWidth = 120;

// Returns the first URL that is a local file, passing over web links before it, or an empty string
// when there is none. Both drag handlers use it, so what is accepted on entry is also what can be
// opened on drop.
QString firstLocalFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) {
        return QString();
    }
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            return url.toLocalFile();
        }
    }
    return QString();
}

}  // namespace

ImportBillsWindow::ImportBillsWindow(AppContext& context, Prompter& prompter, QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_prompter(prompter),
      m_controller(new ImportBillsController(context, this)),
      m_filler(new ChoiceComboFiller(context, prompter, this)) {
    setObjectName(QStringLiteral("importBillsWindow"));
    setWindowTitle(kTitle);
    resize(kWidth, kHeight);
    setAcceptDrops(true);

    m_chooseButton = new QPushButton(QStringLiteral("选择账单文件…"), this);
    m_chooseButton->setObjectName(QStringLiteral("chooseFileButton"));
    connect(m_chooseButton, &QPushButton::clicked, this, &ImportBillsWindow::chooseFile);
    m_formatLabel =
        new QLabel(QStringLiteral("请选择支付宝、微信支付、银行（CSV、OFX、QIF）账单文件，"
                                  "或把文件拖到这里。"),
                   this);
    m_formatLabel->setObjectName(QStringLiteral("formatLabel"));
    m_undoButton = new QPushButton(QStringLiteral("撤销导入"), this);
    m_undoButton->setObjectName(QStringLiteral("undoImportsButton"));
    connect(m_undoButton, &QPushButton::clicked, this, &ImportBillsWindow::showImports);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("previewTable"));
    // The model is set before the column widths below, because a header without sections ignores a
    // resize.
    m_table->setModel(&m_controller->model());
    m_delegate = new ImportPreviewDelegate(m_table);
    m_table->setItemDelegate(m_delegate);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing starts with a double click, a click on an already selected row or the platform's
    // edit key, so a first click only selects.
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                             QAbstractItemView::EditKeyPressed);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 8);
    m_table->verticalHeader()->hide();
    // The widths follow the model's column order, with kAmountWidth used for both income and
    // expense. Columns after these seven have no set width, and the last one takes the remaining
    // space.
    const int widths[] = {kTickWidth,    kStatusWidth, kTimeWidth,  kCategoryWidth,
                          kAccountWidth, kAmountWidth, kAmountWidth};
    for (int column = 0; column < static_cast<int>(std::size(widths)); ++column) {
        m_table->setColumnWidth(column, widths[column]);
    }
    m_table->horizontalHeader()->setStretchLastSection(true);

    auto* handlerLabel = new QLabel(QStringLiteral("经手人："), this);
    m_handlerCombo = new QComboBox(this);
    m_handlerCombo->setObjectName(QStringLiteral("handlerCombo"));
    m_handlerCombo->setEditable(true);
    m_handlerCombo->setMinimumWidth(kHandlerWidth);
    // Connected before the filler runs further down, so a text it puts into the box reaches the
    // controller too. Trimming turns a handler of only spaces into an empty one.
    connect(m_handlerCombo, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { m_controller->setHandler(text.trimmed()); });
    m_tickAllButton = new QPushButton(QStringLiteral("全选"), this);
    m_tickAllButton->setObjectName(QStringLiteral("tickAllButton"));
    connect(m_tickAllButton, &QPushButton::clicked, this,
            [this] { m_controller->model().setAllTicked(true); });
    m_tickNoneButton = new QPushButton(QStringLiteral("全不选"), this);
    m_tickNoneButton->setObjectName(QStringLiteral("tickNoneButton"));
    connect(m_tickNoneButton, &QPushButton::clicked, this,
            [this] { m_controller->model().setAllTicked(false); });
    m_rememberButton = new QPushButton(QStringLiteral("记住这个分类"), this);
    m_rememberButton->setObjectName(QStringLiteral("rememberButton"));
    m_rememberButton->setToolTip(
        QStringLiteral("以后导入时，同一交易对方的记录自动归入当前行的收支类别"));
    connect(m_rememberButton, &QPushButton::clicked, this, &ImportBillsWindow::rememberCategory);
    m_rulesButton = new QPushButton(QStringLiteral("分类规则…"), this);
    m_rulesButton->setObjectName(QStringLiteral("rulesButton"));
    connect(m_rulesButton, &QPushButton::clicked, this, &ImportBillsWindow::showRules);
    m_countsLabel = new QLabel(this);
    m_countsLabel->setObjectName(QStringLiteral("countsLabel"));
    m_importButton = new QPushButton(QStringLiteral("导入选中的记录"), this);
    m_importButton->setObjectName(QStringLiteral("importButton"));
    connect(m_importButton, &QPushButton::clicked, this, &ImportBillsWindow::importTicked);

    auto* top = new QHBoxLayout;
    top->addWidget(m_chooseButton);
    top->addWidget(m_formatLabel, 1);
    top->addWidget(m_undoButton);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(handlerLabel);
    bottom->addWidget(m_handlerCombo);
    bottom->addWidget(m_tickAllButton);
    bottom->addWidget(m_tickNoneButton);
    bottom->addWidget(m_rememberButton);
    bottom->addWidget(m_rulesButton);
    bottom->addWidget(m_countsLabel, 1);
    bottom->addWidget(m_importButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_table, 1);
    layout->addLayout(bottom);

    // The controller's answers arrive as signals, so the methods that start a read return without
    // a result and the slots connected here carry on.
    connect(m_controller, &ImportBillsController::busyChanged, this, &ImportBillsWindow::setBusy);
    connect(m_controller, &ImportBillsController::importsRead, this,
            &ImportBillsWindow::openImportList);
    connect(m_controller, &ImportBillsController::undoPlanRead, this,
            &ImportBillsWindow::askAndUndo);
    connect(m_controller, &ImportBillsController::previewReady, this,
            &ImportBillsWindow::showPreview);
    connect(m_controller, &ImportBillsController::previewFailed, this,
            [this](const QString& error) {
                const BillReadResult& bill = m_controller->bill();
                // A locked file is not yet a failure: the user is asked for its password and the
                // file is read again. If that fails with passwordWrong set, this handler runs
                // again with the other wording, until a password fits or the user gives up.
                if (bill.passwordNeeded) {
                    const QString name = m_controller->fileName();
                    const std::optional<QString> password = m_prompter.password(
                        this, QStringLiteral("输入密码"),
                        bill.passwordWrong
                            ? QStringLiteral("密码不正确，请重新输入“%1”的解压密码：").arg(name)
                            : QStringLiteral("“%1”有密码，请输入解压密码：").arg(name));
                    // Cancelling and an empty password both fall through to the ordinary error
                    // message. After a real attempt the handler returns without previewShown,
                    // since the new read is still to report.
                    if (password && !password->isEmpty()) {
                        m_controller->openWithPassword(*password);
                        return;
                    }
                }
                m_formatLabel->setText(error);
                // Clears the red that an earlier bill with a differing count may have left.
                m_formatLabel->setStyleSheet(QString());
                showCounts();
                m_prompter.remind(this, error);
                emit previewShown();
            });
    // Ticks and edited cells are announced by separate signals, and both can change the counts or
    // the import button.
    connect(&m_controller->model(), &ImportPreviewModel::tickedChanged, this,
            &ImportBillsWindow::showCounts);
    connect(&m_controller->model(), &QAbstractItemModel::dataChanged, this,
            &ImportBillsWindow::showCounts);
    m_budgetWarning = new BudgetSaveWarning(context, m_prompter, this);
    connect(m_controller, &ImportBillsController::imported, this, [this](int count, int skipped) {
        m_prompter.congratulate(
            this, skipped > 0 ? QStringLiteral("已导入 %1 笔记录，跳过了 %2 笔已导入过的记录。")
                                    .arg(count)
                                    .arg(skipped)
                              : QStringLiteral("已导入 %1 笔记录。").arg(count));
        // A run that only skipped records, say 0 stored and 5 skipped, added nothing that could
        // affect a budget.
        if (count > 0) {
            m_budgetWarning->checkLatestImport();  // the latest import is this one
        }
        // Emitted after the messages, so the list is loaded again once the user has dismissed the
        // congratulation.
        emit recordsChanged();
    });
    connect(m_controller, &ImportBillsController::importFailed, this, [this] {
        m_prompter.remind(this, QStringLiteral("导入失败，没有保存任何记录，请稍后再试。"));
    });
    connect(
        m_controller, &ImportBillsController::undone, this, [this](bool ok, int removed, int kept) {
            // On failure the counts are not used and recordsChanged is not emitted, as nothing was
            // removed.
            if (!ok) {
                m_prompter.remind(this,
                                  QStringLiteral("撤销导入失败，没有删除任何记录，请稍后再试。"));
                return;
            }
            m_prompter.congratulate(
                this, kept > 0 ? QStringLiteral("已撤销这次导入，删除了 %1 笔记录，保留了 %2 "
                                                "笔导入后修改过的记录。")
                                     .arg(removed)
                                     .arg(kept)
                               : QStringLiteral("已撤销这次导入，删除了 %1 笔记录。").arg(removed));
            emit recordsChanged();
        });

    // The drop-downs offer the ledger's lists.
    m_filler->fill(ChoiceListFiles::kHandlers, m_handlerCombo, QString(),
                   ChoiceComboFiller::Value::SetText);
    // The lists come through callbacks, and each goes to the delegate for its own column.
    m_filler->fetchItems(ChoiceListFiles::kCategories, [this](const QStringList& items) {
        m_delegate->setChoices(ImportPreviewModel::CategoryColumn, items);
    });
    m_filler->fetchItems(ChoiceListFiles::kAccounts, [this](const QStringList& items) {
        m_delegate->setChoices(ImportPreviewModel::AccountColumn, items);
    });
    // Sets the starting state: with no rows yet, the import, remember and tick buttons are
    // disabled.
    showCounts();
}

void ImportBillsWindow::chooseFile() {
    const QString path = m_prompter.openFile(
        this, QStringLiteral("选择账单文件"),
        {QStringLiteral("账单文件 (*.csv *.xlsx *.xls *.zip *.ofx *.qfx *.qif *.txt)"),
         QStringLiteral("所有文件 (*)")});
    // An empty path means the file dialog was cancelled; the current preview stays.
    if (!path.isEmpty()) {
        openFile(path);
    }
}

// Choosing and dropping both end here. The text set here stands only until the controller reports
// a preview or a failure.
void ImportBillsWindow::openFile(const QString& path) {
    m_formatLabel->setText(QStringLiteral("正在读取账单……"));
    m_controller->openFile(path);
}

void ImportBillsWindow::showPreview() {
    const BillReadResult& bill = m_controller->bill();
    // The table has no usable columns yet, so the user is asked for them and the mapping goes back
    // to the controller.
    if (bill.needsMapping) {
        m_formatLabel->setText(m_controller->formatText());
        showCounts();
        auto* window = new ColumnMappingWindow(bill.headerNames, m_prompter, this, bill.sampleRows);
        window->setAttribute(Qt::WA_DeleteOnClose);
        connect(window, &ColumnMappingWindow::mapped, this,
                [this](const ColumnMapping& mapping) { m_controller->mapColumns(mapping); });
        // open() returns at once, so previewShown is emitted while the column dialog is still up.
        window->open();
        emit previewShown();
        return;
    }
    m_formatLabel->setText(m_controller->formatText());
    // Red marks a bill whose stated number of rows differs from what was read; otherwise the style
    // is cleared, because the label is reused for each file.
    m_formatLabel->setStyleSheet(m_controller->countDiffers() ? QStringLiteral("color: #C00000;")
                                                              : QString());
    showCounts();
    // Asked only when the bill's date orders leave a choice for this file. An empty order means
    // the dates were already read as the user says, so the preview stands.
    if (m_dateOrder.askFor(m_controller->filePath(), bill.dateOrders)) {
        const QString order = DateOrderQuestion::orderToReadAgain(
            bill.dateOrders, m_prompter.askYesNo(this, DateOrderQuestion::kQuestion));
        if (!order.isEmpty()) {
            // Reading again replaces this preview, so previewShown is left to the next one.
            m_controller->chooseDateOrder(order);
            return;
        }
    }
    emit previewShown();
}

// The one place that sets the row buttons. With 12 rows and none ticked, remember and both tick
// buttons work but import does not; while the controller is busy, all four are off.
void ImportBillsWindow::showCounts() {
    const ImportPreviewModel& model = m_controller->model();
    m_countsLabel->setText(model.rowCount() == 0 ? QString() : model.countsText());
    const bool rows = model.rowCount() > 0 && !m_controller->isBusy();
    m_importButton->setEnabled(rows && model.tickedCount() > 0);
    m_rememberButton->setEnabled(rows);
    m_tickAllButton->setEnabled(rows);
    m_tickNoneButton->setEnabled(rows);
}

// showCounts asks the controller for isBusy() and does not see the argument, so the controller
// must have changed its state before it emits busyChanged.
void ImportBillsWindow::setBusy(bool busy) {
    m_chooseButton->setEnabled(!busy);
    m_undoButton->setEnabled(!busy);
    // Drops are refused along with the choose button, so neither way can start a second read
    // during the first.
    setAcceptDrops(!busy);
    showCounts();
}

void ImportBillsWindow::rememberCategory() {
    const QModelIndex current = m_table->currentIndex();
    if (!current.isValid()) {
        m_prompter.remind(this, QStringLiteral("请先选择一行记录！"));
        return;
    }
    // The controller refuses a row without a category that can be remembered, and nothing is
    // confirmed then.
    if (!m_controller->rememberCategory(current.row())) {
        m_prompter.remind(this,
                          QStringLiteral("这一行没有可以记住的收支类别，请先为它选择收支类别！"));
        return;
    }
    // The new rule may have changed other rows of this preview, so the counts are refreshed before
    // the message.
    showCounts();
    // What was remembered, so the user knows what later bills will get.
    const ImportRule& rule = m_controller->rememberedRule();
    // Both texts go in through one arg call, so a keyword that itself contains "%2" is shown as it
    // is and not replaced by the category.
    QString text = QStringLiteral("已记住：交易对方或商品说明含“%1”的记录，收支类别为“%2”。")
                       .arg(rule.keyword, rule.category);
    // The current row is not part of this number, and the extra line is left out when no other row
    // matched.
    const int others = m_controller->rememberedRuleOtherRows();
    if (others > 0) {
        text += QStringLiteral("\n本账单中另有 %1 笔记录已按此归类。").arg(others);
    }
    m_prompter.remind(this, text);
}

void ImportBillsWindow::showRules() {
    // The dialog edits its own table, so the controller's rules change only when saved arrives.
    auto* window = new CategoryRulesWindow(m_controller->preferences().rules, m_prompter, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    connect(window, &CategoryRulesWindow::saved, this, [this](const QList<ImportRule>& rules) {
        if (!m_controller->setRules(rules)) {
            m_prompter.remind(this, QStringLiteral("分类规则无法保存！"));
        }
    });
    window->open();
}

void ImportBillsWindow::importTicked() {
    // The button is disabled with nothing ticked, but this method is public and can be called
    // without it.
    if (m_controller->model().tickedCount() == 0) {
        m_prompter.remind(this, QStringLiteral("请先勾选要导入的记录！"));
        return;
    }
    // Categories the ledger's list lacks would fall outside its charts: offered to be added.
    const QStringList outside = m_controller->categoriesOutsideList();
    // The conditions run from left to right: the question appears only if a category is outside
    // the list, the list is written only after a yes, and the warning appears only if that write
    // fails. The import goes ahead in every case, also after a no.
    if (!outside.isEmpty() &&
        m_prompter.askYesNo(this, QStringLiteral("以下收支类别不在收支类别列表中：%1\n"
                                                 "是否把它们加入收支类别列表？")
                                      .arg(outside.join(QStringLiteral("、")))) &&
        !m_controller->addToCategoryList(outside)) {
        m_prompter.remind(this, QStringLiteral("收支类别列表无法保存，记录仍会照常导入！"));
    }
    m_controller->importTicked();
}

void ImportBillsWindow::showImports() {
    m_controller->readImports();
}

void ImportBillsWindow::openImportList(const QList<ImportLedger::ImportEntry>& entries) {
    auto* window = new ImportUndoWindow(entries, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Choosing an import deletes nothing yet: its plan is read first, and askAndUndo continues
    // when the plan arrives.
    connect(window, &ImportUndoWindow::undoRequested, this,
            [this](const ImportLedger::ImportEntry& entry) { m_controller->readUndoPlan(entry); });
    window->open();
    emit importListShown();
}

// The question has several early returns; wrapping it here makes undoAnswered follow each of them.
void ImportBillsWindow::askAndUndo(const ImportLedger::ImportEntry& entry,
                                   const ImportLedger::UndoPlan& plan) {
    askUndoQuestion(entry, plan);
    emit undoAnswered();
}

void ImportBillsWindow::askUndoQuestion(const ImportLedger::ImportEntry& entry,
                                        const ImportLedger::UndoPlan& plan) {
    // The plan counts only records that still exist. With 8 unchanged and 2 changed, all is 10:
    // yes removes 10, no removes 8 and keeps 2.
    const int all = plan.unchanged + plan.changed;
    if (all == 0) {
        m_prompter.remind(this, QStringLiteral("这次导入的记录都已被删除，没有可撤销的记录。"));
        return;
    }
    // With no changed records there is nothing to choose between, so a plain yes or no is enough.
    // Keep is passed because the user was not asked about removing changed records.
    if (plan.changed == 0) {
        if (m_prompter.askYesNo(this, QStringLiteral("确定要撤销导入“%1”的 %2 笔记录吗？")
                                          .arg(entry.fileName)
                                          .arg(all))) {
            m_controller->undo(entry, ImportLedger::ChangedRecords::Keep);
        }
        return;
    }
    // Records changed since the import are the user's work: they go only when the user says so.
    const QMessageBox::StandardButton answer = m_prompter.prompt(
        this, Prompter::Icon::Question, Prompter::kRemindTitle,
        QStringLiteral("这次导入的 %1 笔记录中，有 %2 笔在导入后被修改过，是否一并撤销？\n"
                       "选“是”删除全部 %1 笔；选“否”只删除未修改的 %3 笔，保留修改过的 %2 笔；"
                       "选“取消”不撤销。")
            .arg(all)
            .arg(plan.changed)
            .arg(plan.unchanged),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // Cancel matches neither branch, so no undo is started.
    if (answer == QMessageBox::Yes) {
        m_controller->undo(entry, ImportLedger::ChangedRecords::Remove);
    } else if (answer == QMessageBox::No) {
        m_controller->undo(entry, ImportLedger::ChangedRecords::Keep);
    }
}

void ImportBillsWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Qt delivers a drop only after the drag was accepted, so a drag without a local file is
    // turned away here.
    if (!firstLocalFile(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void ImportBillsWindow::dropEvent(QDropEvent* event) {
    // When several files are dropped, only the first local one is opened.
    const QString path = firstLocalFile(event->mimeData());
    if (!path.isEmpty()) {
        event->acceptProposedAction();
        openFile(path);
    }
}
