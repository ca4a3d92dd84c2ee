#pragma once

#include <QStringList>

#include <vector>

class QAbstractItemModel;

// A table of texts to print: the column titles and the rows of cell texts, each row as long as
// the titles.
struct PrintSource {
    QStringList titles;
    std::vector<QStringList> rows;

    // The list as shown by a model whose column 0 is a hidden record id: the display texts of
    // columns 1 to the last, titles from the horizontal header, rows in the model's order.
    static PrintSource fromRecordList(const QAbstractItemModel& model);
};
