#pragma once

#include "ui/common/ComboDelegate.h"

// The cells of the import preview: the rows the import passes over by default are greyed, the
// status badge is coloured by its kind, and 收支类别 and 收支账户 are edited with editable
// drop-downs of the ledger's lists (ComboDelegate); a click anywhere in a tick cell ticks or
// unticks the row.
class ImportPreviewDelegate : public ComboDelegate {
    Q_OBJECT
public:
    using ComboDelegate::ComboDelegate;

    // The tick column toggles by a left click anywhere in its cell, not only on the box.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
