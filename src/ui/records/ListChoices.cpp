/*
 * Reads a choice list from the data directory and turns it into drop-down items, either put into a
 * combo box with a value applied on top or returned as a plain list for a grid column.
 */
#include "ui/records/ListChoices.h"

#include <QComboBox>

#include "core/records/ChoiceLists.h"
#include "core/startup/AppContext.h"

void fillListChoices(AppContext& context, const QString& kind, QComboBox* target,
                     const QString& value, ChoiceValue mode) {
    const QString text = ChoiceLists::readListText(context.dataDir(), kind);
    if (!text.isEmpty()) {
        target->clear();
        target->addItems(ChoiceLists::listItems(text));
    }
    if (mode == ChoiceValue::SetText) {
        if (target->isEditable()) {
            // Refilling a box selects its first item; index -1 drops that selection, so the text
            // set next is not tied to a listed item.
            target->setCurrentIndex(-1);
            target->setEditText(value);
        } else {
            target->setCurrentText(value);
        }
    } else {
        target->setCurrentIndex(target->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
}

QStringList gridListChoices(AppContext& context, const QString& kind) {
    return ChoiceLists::listItems(ChoiceLists::readListText(context.dataDir(), kind));
}
