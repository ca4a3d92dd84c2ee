#pragma once

#include <QList>
#include <QTableView>

class RecordListController;

// The main window's record list: the controller's model drawn with its row styles, one row
// selected or many, no editing. A click on a column's title sorts by it. Ctrl+A selects every
// row; Delete asks to delete the selected ones; a double click on a record asks to edit it and
// one on empty list space to add records. The remark column takes the width the other columns
// leave.
class RecordListView : public QTableView {
    Q_OBJECT
public:
    RecordListView(RecordListController& controller, QWidget* parent);

    // The selected rows, each once, in order.
    QList<int> selectedRows() const;
    // The "结余" column has just been shown or hidden.
    void balanceColumnChanged(bool shown);
    // Gives the remark column the width the other columns leave.
    void sizeRemarkColumn();

signals:
    void deleteRequested();
    void editRequested();
    void addRequested();  // the list has no current record then

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RecordListController& m_controller;
};
