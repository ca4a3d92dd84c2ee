#pragma once

#include <QDialog>
#include <QList>

#include "core/import/CategoryRules.h"

class Prompter;
class QTableWidget;

// "分类规则": the remembered category rules, one row each (关键字, 最小金额, 最大金额, 收支类别,
// 收支账户), edited in place; "删除" removes the selected rules, "保存" hands the list back
// through saved once every row reads.
class CategoryRulesWindow : public QDialog {
    Q_OBJECT
public:
    CategoryRulesWindow(const QList<ImportRule>& rules, Prompter& prompter,
                        QWidget* parent = nullptr);

    static inline const QString kTitle = QStringLiteral("分类规则");

signals:
    void saved(const QList<ImportRule>& rules);

private:
    void addRow(const QStringList& texts);
    void removeSelected();
    void save();

    Prompter& m_prompter;
    QTableWidget* m_table;
};
