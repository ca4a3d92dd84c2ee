/*
 * Paints the preview's cells and handles its tick column, leaving drop-down editing to
 * ComboDelegate. It keeps no state of its own here: colours, ticks and status are read from the
 * model through roles, and a click writes the new tick back with setData.
 */
#include "ui/import/ImportPreviewDelegate.h"

#include <QMouseEvent>

#include "core/import/ImportCandidate.h"
#include "core/import/ImportPreviewModel.h"

namespace {

// Badge colours: green for what will be stored, amber for what asks for a look, grey for what is
// passed over.
QColor badgeColour(CandidateStatus status) {
    // Refunds are blue and unreadable rows red. There is no default case, so a compiler can warn
    // when a new status is missing; until it is added, it would be grey.
    switch (status) {
        case CandidateStatus::New:
            return QColor(0xD8, 0xF0, 0xD8);
        case CandidateStatus::Refund:
            return QColor(0xD8, 0xE8, 0xF8);
        case CandidateStatus::NeedsReview:
        case CandidateStatus::SuspectDuplicate:
            return QColor(0xFF, 0xEB, 0xC0);
        case CandidateStatus::Unreadable:
            return QColor(0xF8, 0xD0, 0xD0);
        case CandidateStatus::AlreadyImported:
        case CandidateStatus::Neutral:
        case CandidateStatus::Closed:
            break;
    }
    return QColor(0xE6, 0xE6, 0xE6);
}

}  // namespace

bool ImportPreviewDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                        const QStyleOptionViewItem& option,
                                        const QModelIndex& index) {
    // Other columns, and rows whose tick the model does not allow to change, keep the base
    // behaviour.
    if (index.column() != ImportPreviewModel::TickColumn ||
        !(index.flags() & Qt::ItemIsUserCheckable)) {
        return ComboDelegate::editorEvent(event, model, option, index);
    }
    const QEvent::Type type = event->type();
    // Other events, such as key presses, go to the base class. This check also makes the cast to
    // QMouseEvent below valid.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick) {
        return ComboDelegate::editorEvent(event, model, option, index);
    }
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // The whole cell counts as the tick box, not just the drawn square.
    if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint())) {
        return false;
    }
    // The press and a double click are taken so that only the release toggles, once.
    if (type != QEvent::MouseButtonRelease) {
        return true;
    }
    const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    // The result is the model's, so a refused change is reported as not handled.
    return model->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

void ImportPreviewDelegate::initStyleOption(QStyleOptionViewItem* option,
                                            const QModelIndex& index) const {
    // The base call comes first because it fills the option from the model and would overwrite the
    // changes below.
    ComboDelegate::initStyleOption(option, index);
    if (index.data(ImportPreviewModel::SkippedRole).toBool()) {
        option->palette.setColor(QPalette::Text, QColor(0x99, 0x99, 0x99));
    }
    if (index.column() == ImportPreviewModel::StatusColumn) {
        option->displayAlignment = Qt::AlignCenter;
        // The status travels through the role as an int and is turned back into the enum here.
        option->backgroundBrush = badgeColour(
            static_cast<CandidateStatus>(index.data(ImportPreviewModel::StatusRole).toInt()));
    }
    if (index.column() == ImportPreviewModel::IncomeColumn ||
        index.column() == ImportPreviewModel::ExpenseColumn) {
        // Right alignment lines up the digits of the amounts.
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }
}
