#pragma once

#include <QStringList>

#include <optional>

#include "core/history/ChangeHistory.h"
#include "core/history/ChangeRevert.h"

class Prompter;
class QWidget;

// What the user answers before a change is reverted: a plain yes or no when no row changed
// since, otherwise what to do with the rows changed since ("其中 2 笔之后又被修改过：" with
// the buttons 仍然撤销 / 只撤销未改动的 / 取消). Nothing when cancelled.
namespace RevertQuestion {

std::optional<ChangeRevert::Answer> ask(Prompter& prompter, QWidget* parent,
                                        const ChangeHistory::Entry& entry,
                                        const ChangeRevert::Plan& plan);

// "是否撤销这次修改：删除记录（共删除了3个记录）？"
QString confirmText(const ChangeHistory::Entry& entry);
// The buttons of the question for rows changed since, in order.
QStringList changedLaterAnswers();

}  // namespace RevertQuestion
