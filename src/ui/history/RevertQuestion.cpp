/*
 * Asks before a revert, with a plain yes/no when no row was changed later and three answers
 * otherwise, and returns the choice, or nullopt for "do nothing".
 */
#include "ui/history/RevertQuestion.h"

#include "ui/common/Prompter.h"

namespace RevertQuestion {

// Kind K with details D gives "是否撤销这次修改：K（D）？"; without details the brackets go too.
QString confirmText(const ChangeHistory::Entry& entry) {
    return QStringLiteral("是否撤销这次修改：") + entry.kind +
           (entry.details.isEmpty() ? QString()
                                    : QStringLiteral("（") + entry.details + QStringLiteral("）")) +
           QStringLiteral("？");
}

// The order is fixed by ask(), which reads the answer as an index into this list.
QStringList changedLaterAnswers() {
    return {ChangeRevert::kRevertAnyway, ChangeRevert::kRevertUnchanged, ChangeRevert::kCancel};
}

std::optional<ChangeRevert::Answer> ask(Prompter& prompter, QWidget* parent,
                                        const ChangeHistory::Entry& entry,
                                        const ChangeRevert::Plan& plan) {
    if (plan.changedLater == 0) {
        if (!prompter.askYesNo(parent, confirmText(entry))) {
            return std::nullopt;
        }
        // No row had changed when asked; one another copy changes while the question is open
        // is left as it is, never overwritten unasked.
        return ChangeRevert::Answer::UnchangedOnly;
    }
    switch (prompter.choose(parent, Prompter::Icon::Question, Prompter::kRemindTitle,
                            ChangeRevert::questionText(plan.changedLater), changedLaterAnswers())) {
        case 0:
            return ChangeRevert::Answer::All;
        case 1:
            return ChangeRevert::Answer::UnchangedOnly;
        // Index 2 is the cancel answer; any other index also counts as cancel, so a revert needs
        // an explicit choice.
        default:
            return std::nullopt;
    }
}

}  // namespace RevertQuestion
