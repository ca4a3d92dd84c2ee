#include <QComboBox>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

#include <functional>
#include <memory>

#include "core/import/ImportPreviewModel.h"
#include "ui/common/ComboDelegate.h"
#include "ui/import/ImportPreviewDelegate.h"
#include "ui/records/EntryGridDelegate.h"

// The drop-down cells the entry grids and the import preview share (ComboDelegate), checked on
// each delegate that uses it.
class ComboDelegateTest : public QObject {
    Q_OBJECT

    struct Grid {
        QStandardItemModel model{2, 8};
        QTableView view;
        ComboDelegate* delegate = nullptr;

        explicit Grid(const std::function<ComboDelegate*(QTableView&)>& make) {
            view.setModel(&model);
            delegate = make(view);
            view.setItemDelegate(delegate);
            view.resize(900, 200);
            view.show();
        }
        QComboBox* edit(int row, int column) {
            const QModelIndex index = model.index(row, column);
            view.setCurrentIndex(index);
            view.edit(index);
            return qobject_cast<QComboBox*>(view.indexWidget(index));
        }
    };

    static inline const int kColumn = ImportPreviewModel::CategoryColumn;

private slots:
    void initTestCase_data() {
        QTest::addColumn<std::function<ComboDelegate*(QTableView&)>>("make");
        QTest::newRow("entry grid") << std::function<ComboDelegate*(QTableView&)>(
            [](QTableView& view) { return new EntryGridDelegate(&view); });
        QTest::newRow("import preview") << std::function<ComboDelegate*(QTableView&)>(
            [](QTableView& view) { return new ImportPreviewDelegate(&view); });
    }

    // The drop-down opens on the cell's text, its item picked when the list has it; a typed
    // text is written back without joining the list; other columns get no drop-down.
    void theDropDownShowsAndWritesTheCellsText() {
        QFETCH_GLOBAL(std::function<ComboDelegate*(QTableView&)>, make);
        Grid grid(make);
        grid.delegate->setChoices(kColumn, {QStringLiteral("餐饮"), QStringLiteral("交通")});
        grid.model.setData(grid.model.index(0, kColumn), QStringLiteral("交通"));
        QComboBox* combo = grid.edit(0, kColumn);
        QVERIFY(combo != nullptr);
        QVERIFY(combo->isEditable());
        QCOMPARE(combo->currentIndex(), 1);
        QCOMPARE(combo->currentText(), QStringLiteral("交通"));

        combo->lineEdit()->setText(QStringLiteral("新类别"));
        grid.delegate->setModelData(combo, &grid.model, grid.model.index(0, kColumn));
        QCOMPARE(grid.model.index(0, kColumn).data().toString(), QStringLiteral("新类别"));
        QCOMPARE(combo->count(), 2);

        QVERIFY(grid.edit(1, kColumn + 1) == nullptr);
    }

    // Choices that arrive while a drop-down of their column is open reach it, keeping what the
    // user typed; a drop-down of another column keeps its items.
    void choicesReachAnOpenDropDown() {
        QFETCH_GLOBAL(std::function<ComboDelegate*(QTableView&)>, make);
        Grid grid(make);
        grid.delegate->setChoices(kColumn, {});
        QComboBox* combo = grid.edit(0, kColumn);
        QVERIFY(combo != nullptr);
        QCOMPARE(combo->count(), 0);
        combo->lineEdit()->setText(QStringLiteral("餐"));

        grid.delegate->setChoices(kColumn, {QStringLiteral("餐饮"), QStringLiteral("交通")});
        grid.delegate->setChoices(kColumn + 1, {QStringLiteral("现金")});
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(0), QStringLiteral("餐饮"));
        QCOMPARE(combo->currentText(), QStringLiteral("餐"));
    }
};

QTEST_MAIN(ComboDelegateTest)
#include "ComboDelegateTest.moc"
