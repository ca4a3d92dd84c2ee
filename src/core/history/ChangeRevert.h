#pragma once

#include <QString>

class AppContext;
class Database;

// "撤销这次修改": reverting one entry of the change history as a whole, in one transaction.
// Rows the change deleted come back with their ids where the id is free, otherwise with new ids
// (the repayments restored with a loan point at its new id); edited rows get their values from
// before the change; rows it added go. Every loan touched gets its outstanding amount recomputed
// from its repayments, so amount − repayments = outstanding holds afterwards. The revert is itself
// an entry of the history (reverting it brings the change back).
namespace ChangeRevert {

// What reverting an entry would meet, read without writing.
struct Plan {
    bool found = false;  // false: no entry of the account has that id, or it could not be read
    int rows = 0;        // rows the change touched
    // Rows changed again since (or deleted since): their values now differ from what the
    // change left.
    int changedLater = 0;
    // Deleted rows whose id another row holds now: they come back with new ids.
    int idsTaken = 0;
    bool reverted = false;  // a later entry already reverted this one
};
Plan plan(Database& db, int userId, qint64 entryId);

// What to do with the rows changed since: revert them too, or leave them as they are now.
enum class Answer { All, UnchangedOnly };

enum class Result {
    Reverted,
    NotFound,
    // A restored or edited row breaks a unique rule of the ledger: nothing was changed.
    Conflict,
    // A repayment would come back for a loan that is no longer in the ledger.
    LoanGone,
    // A loan to remove has repayments registered since.
    LoanHasRepayments,
    // The change is undone already (its revert is in effect).
    AlreadyReverted,
    // The ledger was busy or a statement failed: nothing was changed.
    Failed,
};

struct Outcome {
    Result result = Result::Failed;
    int reverted = 0;    // rows written back or removed
    int skipped = 0;     // rows changed since and left as they are
    qint64 entryId = 0;  // the revert's own entry; 0 when it left every row as it was
    QString details;     // its wording, for the operation log
};

Outcome revert(Database& db, int userId, qint64 entryId, Answer answer);

// "其中 2 笔之后又被修改过：", the question's text before its three answers.
QString questionText(int changedLater);
inline const QString kRevertAnyway = QStringLiteral("仍然撤销");
inline const QString kRevertUnchanged = QStringLiteral("只撤销未改动的");
inline const QString kCancel = QStringLiteral("取消");
// The revert's kind in the history and in the operation log.
inline const QString kKind = QStringLiteral("撤销修改");
// The message for a revert that did not happen; empty for Reverted.
QString messageFor(Result result);

// revert() for the logged-in account, then the operation-log entry "撤销修改" when done.
Outcome revertAndLog(AppContext& context, qint64 entryId, Answer answer);

}  // namespace ChangeRevert
