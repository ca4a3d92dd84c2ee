#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class FormulaColumnList;
class Prompter;
class QComboBox;
class QLineEdit;

// "公式设置": defines a formula column of the print preview settings, a name (the printed column
// title) and a formula over the printed columns, such as "[收入]-[支出]". Choosing a column of
// "相关计算列:" appends its reference to the formula. "确定" accepts only a name and a formula
// that are both filled in, appends the pair to the print's formula columns and closes; the formula
// itself is not checked (a wrong one prints 0).
class FormulaColumnWindow : public QDialog {
    Q_OBJECT
public:
    // columnTitles: the titles of the columns ticked for printing, in order; columns: the print's
    // formula columns, which "确定" appends to.
    FormulaColumnWindow(const QStringList& columnTitles, FormulaColumnList& columns,
                        Prompter& prompter, QWidget* parent = nullptr);

    // "确定": appends a filled-in name and formula and closes, otherwise tells what is wrong and
    // stays.
    void confirm();

    static inline const QString kTitle = QStringLiteral("公式设置");
    static inline const QString kErrorTitle = QStringLiteral("提示");
    static inline const QString kErrorText = QStringLiteral("自定义列标题或者公式填写错误！");

private:
    void appendReference(int index);

    FormulaColumnList& m_columns;
    Prompter& m_prompter;
    QLineEdit* m_nameEdit = nullptr;
    QComboBox* m_columnBox = nullptr;
    QLineEdit* m_formulaEdit = nullptr;
};
