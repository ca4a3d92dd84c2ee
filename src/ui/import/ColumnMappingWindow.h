#pragma once

#include <QDialog>
#include <QHash>

#include "core/import/BillLayout.h"

class Prompter;
class QComboBox;

// "设置账单的列": for a table no known bill layout matches, which of its columns holds the time,
// the amount (or income and expense), the counterparty and so on; first filled with a guess from
// the column names and values. "确定" hands the mapping back through mapped once it names a time
// and an amount; the import remembers it by the table's column names.
class ColumnMappingWindow : public QDialog {
    Q_OBJECT
public:
    // sampleRows: the first rows below the header, for the guess (a direction column is known by
    // its values).
    ColumnMappingWindow(const QStringList& headerNames, Prompter& prompter,
                        QWidget* parent = nullptr, const QList<QStringList>& sampleRows = {});

    // The drop-down of a field (object name "field<number>").
    QComboBox* combo(BillField field) const { return m_combos.value(field); }

    static inline const QString kTitle = QStringLiteral("设置账单的列");
    static inline const QString kNoColumn = QStringLiteral("（无）");

signals:
    void mapped(const ColumnMapping& mapping);

private:
    void confirm();

    Prompter& m_prompter;
    QHash<BillField, QComboBox*> m_combos;
};
