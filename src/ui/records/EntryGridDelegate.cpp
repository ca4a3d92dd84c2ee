#include "ui/records/EntryGridDelegate.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// The column a drop-down editor was made for.
const char* const kColumnProperty = "entryGridColumn";

bool isEnter(const QKeyEvent* key) {
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool isPlainDelete(const QKeyEvent* key) {
    return key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier;
}

}  // namespace

EntryGridDelegate::EntryGridDelegate(QAbstractItemView* view)
    : QStyledItemDelegate(view), m_view(view) {
    view->setItemDelegate(this);
    view->installEventFilter(this);
}

void EntryGridDelegate::setChoices(int column, const QStringList& items) {
    m_choices.insert(column, items);
    if (!m_view) {
        return;
    }
    for (QComboBox* combo : m_view->viewport()->findChildren<QComboBox*>()) {
        if (combo->property(kColumnProperty).toInt() != column) {
            continue;
        }
        // Keeps what the user is typing, and the selection in it.
        const QString text = combo->currentText();
        const int selectionStart = combo->lineEdit()->selectionStart();
        const int selectionLength = combo->lineEdit()->selectedText().size();
        const int cursor = combo->lineEdit()->cursorPosition();
        const QSignalBlocker blocker(combo);
        combo->clear();
        combo->addItems(items);
        combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
        combo->setEditText(text);
        if (selectionStart >= 0) {
            combo->lineEdit()->setSelection(selectionStart, selectionLength);
        } else {
            combo->lineEdit()->setCursorPosition(cursor);
        }
    }
}

QWidget* EntryGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
    if (!m_choices.contains(index.column())) {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setAlignment(Qt::AlignCenter);
        }
        return editor;
    }
    auto* combo = new QComboBox(parent);
    combo->setProperty(kColumnProperty, index.column());
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setFrame(false);
    combo->addItems(m_choices.value(index.column()));
    combo->lineEdit()->setAlignment(Qt::AlignCenter);
    // Picking an item from the list is a finished edit.
    connect(combo, &QComboBox::activated, this,
            [this, combo] { emit const_cast<EntryGridDelegate*>(this)->commitData(combo); });
    return combo;
}

void EntryGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        const QString text = index.data(Qt::EditRole).toString();
        combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
        combo->setEditText(text);
        // The view selects the text of a plain line-edit editor so that typing replaces it; a
        // drop-down's line edit sits behind the box, so its text is selected here.
        combo->lineEdit()->selectAll();
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void EntryGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                     const QModelIndex& index) const {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        model->setData(index, combo->currentText(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void EntryGridDelegate::initStyleOption(QStyleOptionViewItem* option,
                                        const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    option->displayAlignment = Qt::AlignCenter;
}

bool EntryGridDelegate::clearSelectedCells(QWidget* openEditor) {
    if (!m_view || !m_view->selectionModel() || !m_view->model()) {
        return false;
    }
    const QModelIndexList selected = m_view->selectionModel()->selectedIndexes();
    if (selected.isEmpty() || (openEditor && selected.size() < 2)) {
        return false;
    }
    if (openEditor) {
        // The open cell is cleared with the others; its editor's text is dropped.
        emit closeEditor(openEditor, QAbstractItemDelegate::RevertModelCache);
    }
    for (const QModelIndex& index : selected) {
        if (index.flags() & Qt::ItemIsEditable) {
            m_view->model()->setData(index, QString(), Qt::EditRole);
        }
    }
    return true;
}

bool EntryGridDelegate::eventFilter(QObject* object, QEvent* event) {
    if (object == m_view && event->type() != QEvent::KeyPress) {
        return false;  // the base class would take the view for an editor
    }
    if (event->type() != QEvent::KeyPress) {
        return QStyledItemDelegate::eventFilter(object, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (object == m_view) {
        // Keys that reach the grid while no cell is being edited.
        if (m_view->indexWidget(m_view->currentIndex())) {
            return false;  // the cell's editor has the keys
        }
        if (isEnter(key) && m_view->currentIndex().isValid()) {
            const QModelIndex next = m_view->model()->index(m_view->currentIndex().row(),
                                                            m_view->currentIndex().column() + 1);
            const QModelIndex target =
                next.isValid() ? next : m_view->model()->index(m_view->currentIndex().row() + 1, 0);
            if (target.isValid()) {
                m_view->setCurrentIndex(target);
            }
            return true;
        }
        return isPlainDelete(key) && clearSelectedCells(nullptr);
    }
    auto* editor = qobject_cast<QWidget*>(object);
    if (editor && isEnter(key)) {
        // As Tab: the cell keeps what was typed and the next cell of the row is edited.
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::EditNextItem);
        return true;
    }
    if (editor && isPlainDelete(key) && clearSelectedCells(editor)) {
        return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}
