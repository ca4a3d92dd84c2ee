/*
 * Makes one pass down the model's rows for the chosen mode and returns the matching row numbers in
 * ascending order, a snapshot that does not follow later changes to the model.
 */
#include "core/recordlist/RowHighlighting.h"

#include <QDate>

#include "core/recordlist/RecordListModel.h"

namespace RowHighlighting {

QVector<int> rowsToHighlight(int mode, const RecordListModel& model) {
    QVector<int> rows;
    const int count = model.rowCount();
    switch (mode) {
        case 1:
            for (int r = 0; r < count; r += 2) {
                rows.append(r);
            }
            break;
        case 2: {
            // Runs of equal dates alternate: the first run plain, the second highlighted.
            qint64 last = 0;
            // Without this flag, a first row whose key is 0 would match the initial last and open
            // no run, shifting the alternation.
            bool haveLast = false;
            int runs = 0;
            for (int r = 0; r < count; ++r) {
                const qint64 date = model.shownDayKey(r);
                if (!haveLast || date != last) {
                    ++runs;
                    last = date;
                    haveLast = true;
                }
                // Day keys 5, 5, 7, 5 give runs 1, 1, 2, 3, so only row 2 is added.
                if (runs % 2 == 0) {
                    rows.append(r);
                }
            }
            break;
        }
        case 3:
        case 4: {
            const int column =
                mode == 3 ? RecordListModel::ExpenseColumn : RecordListModel::IncomeColumn;
            for (int r = 0; r < count; ++r) {
                if (!model.amountIsZero(r, column)) {
                    rows.append(r);
                }
            }
            break;
        }
        default:
            break;
    }
    return rows;
}

}  // namespace RowHighlighting
