#include "ui/records/EntryGridDelegate.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

bool isEnter(const QKeyEvent* key) {
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool isPlainDelete(const QKeyEvent* key) {
    return key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier;
}

}  // namespace

EntryGridDelegate::EntryGridDelegate(QAbstractItemView* view) : ComboDelegate(view), m_view(view) {
    view->setItemDelegate(this);
    view->installEventFilter(this);
}

QWidget* EntryGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
    QWidget* editor = ComboDelegate::createEditor(parent, option, index);
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        combo->setFrame(false);
        combo->lineEdit()->setAlignment(Qt::AlignCenter);
        // Picking an item from the list is a finished edit.
        connect(combo, &QComboBox::activated, this,
                [this, combo] { emit const_cast<EntryGridDelegate*>(this)->commitData(combo); });
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setAlignment(Qt::AlignCenter);
    }
    return editor;
}

void EntryGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    ComboDelegate::setEditorData(editor, index);
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // The view selects the text of a plain line-edit editor so that typing replaces it; a
        // drop-down's line edit sits behind the box, so its text is selected here.
        combo->lineEdit()->selectAll();
    }
}

void EntryGridDelegate::initStyleOption(QStyleOptionViewItem* option,
                                        const QModelIndex& index) const {
    ComboDelegate::initStyleOption(option, index);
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
        return ComboDelegate::eventFilter(object, event);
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
    return ComboDelegate::eventFilter(object, event);
}
