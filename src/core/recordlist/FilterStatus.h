#pragma once

#include <QString>

// What a filter command writes into the left-hand status text (status part 0): the text and
// the width of its part.
struct FilterStatus {
    QString text;
    int width = 0;
    bool operator==(const FilterStatus&) const = default;
};
