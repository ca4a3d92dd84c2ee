#include "ui/history/RevertQuestion.h"

#include "ui/common/Prompter.h"

namespace RevertQuestion {

QString confirmText(const ChangeHistory::Entry& entry) {
    return QStringLiteral("是否撤销这次修改：") + entry.kind +
           (entry.details.isEmpty() ? QString()
                                    : QStringLiteral("（") + entry.details + QStringLiteral("）")) +
           QStringLiteral("？");
}

QString changedLaterText(int changedLater) {
    return ChangeRevert::questionText(changedLater) + QStringLiteral("\n“是”：") +
           ChangeRevert::kRevertAnyway + QStringLiteral("\n“否”：") +
           ChangeRevert::kRevertUnchanged + QStringLiteral("\n“取消”：") + ChangeRevert::kCancel;
}

std::optional<ChangeRevert::Answer> ask(Prompter& prompter, QWidget* parent,
                                        const ChangeHistory::Entry& entry,
                                        const ChangeRevert::Plan& plan) {
    if (plan.changedLater == 0) {
        if (!prompter.askYesNo(parent, confirmText(entry))) {
            return std::nullopt;
        }
        return ChangeRevert::Answer::All;
    }
    switch (prompter.prompt(parent, Prompter::Icon::Question, Prompter::kRemindTitle,
                            changedLaterText(plan.changedLater),
                            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
        case QMessageBox::Yes:
            return ChangeRevert::Answer::All;
        case QMessageBox::No:
            return ChangeRevert::Answer::UnchangedOnly;
        default:
            return std::nullopt;
    }
}

}  // namespace RevertQuestion
