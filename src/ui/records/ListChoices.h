#pragma once

#include <QString>
#include <QStringList>

class AppContext;
class QComboBox;

// Filling drop-downs from the choice lists.
enum class ChoiceValue {
    SetText,     // the drop-down's text becomes the value, listed or not
    SelectItem,  // the item equal to the value is selected; none when no item equals it
};

// Replaces the drop-down's items by the list's items when the list is not empty (an empty or
// missing list leaves the items it had), then applies the value.
void fillListChoices(AppContext& context, const QString& kind, QComboBox* target,
                     const QString& value, ChoiceValue mode);

// The items of a list for a drop-down column of the entry grid.
QStringList gridListChoices(AppContext& context, const QString& kind);
