/*
 * Edits the columns that have a choice list through an editable drop-down and leaves the others to
 * the base delegate. setChoices stores a column's items, createEditor builds a drop-down from them
 * and remembers it, and setEditorData and setModelData carry the cell's text in and out. The
 * remembered pointers turn null when an editor is destroyed, and are dropped at the next
 * setChoices or createEditor.
 */
#include "ui/common/ComboDelegate.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

// The column a drop-down editor was made for.
const char* const kColumnProperty = "comboDelegateColumn";

// Shows text in the drop-down: its item when the list has it, the text whatever it is.
void showText(QComboBox* combo, const QString& text) {
    // findText gives -1 for a text not in the list, which leaves no item current and empties the
    // edit line, so the text must be set after it.
    combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    combo->setEditText(text);
}

}  // namespace

void ComboDelegate::setChoices(int column, const QStringList& items) {
    m_choices.insert(column, items);
    // The loop below uses the pointers unchecked, so those of destroyed editors go first.
    m_combos.removeAll(nullptr);
    for (QComboBox* combo : std::as_const(m_combos)) {
        if (combo->property(kColumnProperty).toInt() != column) {
            continue;
        }
        // Keeps what the user is typing, and the selection in it.
        QLineEdit* line = combo->lineEdit();
        const QString text = combo->currentText();
        const int selectionStart = line->selectionStart();
        const int selectionLength = static_cast<int>(line->selectedText().size());
        const int cursor = line->cursorPosition();
        // Refilling changes the current item several times; listeners to the drop-down should not
        // take that for the user's choice.
        const QSignalBlocker blocker(combo);
        combo->clear();
        combo->addItems(items);
        showText(combo, text);
        // selectionStart is -1 when nothing is selected. With "bc" selected in "abcd" it is 1 and
        // the length 2; setSelection also moves the cursor, so that is restored only without a
        // selection.
        if (selectionStart >= 0) {
            line->setSelection(selectionStart, selectionLength);
        } else {
            line->setCursorPosition(cursor);
        }
    }
}

QWidget* ComboDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    // Tests for the column's entry, not for items: a column given an empty list still gets a
    // drop-down.
    if (!m_choices.contains(index.column())) {
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    auto* combo = new QComboBox(parent);
    combo->setProperty(kColumnProperty, index.column());
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(m_choices.value(index.column()));
    m_combos.removeAll(nullptr);
    m_combos.append(combo);
    return combo;
}

void ComboDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    // The editor's type decides here, not the column, and setModelData does the same.
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        showText(combo, index.data(Qt::EditRole).toString());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void ComboDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                 const QModelIndex& index) const {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        model->setData(index, combo->currentText(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}
