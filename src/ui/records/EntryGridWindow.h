#pragma once

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class AppContext;
class ChoiceComboFiller;
class EntryGridDelegate;
class Prompter;
class QCheckBox;
class QDateTimeEdit;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QToolBar;

// A window where many rows are typed into a grid like a spreadsheet and saved together with one
// date: the toolbar (calculator, list editors, clearing the grid), the date box with its lunar
// label, the grid built from a column table, the "连续…" check box and "确定添加", and the save
// on a worker with its question to continue. A window built on it supplies its texts and
// columns, checks the rows before a save and gives the save to run.
class EntryGridWindow : public QDialog {
    Q_OBJECT
public:
    struct GridColumn {
        QString title;
        int width = 100;
    };
    // A drop-down column whose items come from a choice-list file, and the toolbar tool that
    // opens that list's editor.
    struct ListColumn {
        int column = 0;
        QString kind;  // ChoiceListFiles::kCategories …
        QString toolCaption;
        QString toolIcon;  // ToolIcons name
    };
    struct Setup {
        QString title;
        QString dateCaption;        // label before the date box
        QString continuousCaption;  // the check box that skips the question after a save
        QList<GridColumn> columns;
        int stretchColumn = 0;  // takes what the other columns leave
        QList<ListColumn> lists;
        QHash<int, QStringList> fixedChoices;  // drop-down columns with items of their own
        // The lunar label follows every change of the date box (worked out on a worker);
        // otherwise it keeps the label of the date the window opened with.
        bool lunarFollowsDate = false;
        // "已保存成功 " + N + this: the question whether to go on with a fresh grid.
        QString continueQuestionTail;
    };
    // What a save did, as far as the window is concerned.
    struct SaveResult {
        bool committed = false;  // false: nothing was stored
        int inserted = 0;
    };
    // The save itself; runs on a worker, so it must not touch widgets.
    using SaveJob = std::function<SaveResult()>;

    ~EntryGridWindow() override;

    QDateTimeEdit* dateBox() const { return m_dateBox; }
    QLabel* lunarLabel() const { return m_lunarLabel; }
    QTableWidget* grid() const { return m_grid; }
    EntryGridDelegate* gridDelegate() const { return m_delegate; }
    QToolBar* toolBar() const { return m_toolBar; }
    QCheckBox* continuousBox() const { return m_continuous; }
    QPushButton* addButton() const { return m_addButton; }
    // Batches were saved with a fresh grid to follow: the owner is told when the window closes.
    bool reloadOnClose() const { return m_reloadOnClose; }
    // True from the start of a save until its result has been applied.
    bool isSaving() const { return m_saving; }

    // Empties the grid and builds it again: titles, widths, centring, drop-down lists.
    void resetEntryGrid();
    // The "确定添加" button.
    void confirmAdd();
    // Closing (Esc, the window's ×): asks first when closeQuestion() has a question.
    void reject() override;

signals:
    // A save has been applied to the window (stored, refused or failed).
    void saveFinished();

protected:
    EntryGridWindow(AppContext& context, Prompter& prompter, const Setup& setup,
                    QWidget* parent = nullptr);

    AppContext& context() const { return m_context; }
    Prompter& prompter() const { return m_prompter; }
    QHBoxLayout* dateRow() const { return m_dateRow; }
    QString cellText(int row, int column) const;

    // A cell's text was changed by the user; changes made here do not come back.
    virtual void cellEdited(QTableWidgetItem* item) = 0;
    // Checks the rows before a save (telling the user what is wrong) and gives the save to run
    // for the date box's value, or an empty job to stay.
    virtual SaveJob prepareSave(const QString& dateTime) = 0;
    // The reminder for a save that stored nothing; empty to say nothing.
    virtual QString failureMessage(const SaveResult& result) const = 0;
    // Tells the owner that rows were stored (after the last save, or when the window closes
    // after saves that went on with a fresh grid).
    virtual void announceSaved() = 0;
    // The question asked before closing, or empty to close without asking.
    virtual QString closeQuestion() const { return {}; }
    // For the destructor of a window built on this one: true (once) when the owner has still
    // to be told about stored rows.
    bool takePendingReload();

    void done(int result) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildToolBar();
    void refreshGridChoices();
    void openListEditorFor(const QString& kind);
    void startCalculator();
    void clearGrid();
    void showLunarDate();
    void cellChanged(QTableWidgetItem* item);
    void finishSave(const SaveResult& result);
    void setEditingEnabled(bool enabled);
    void moveToFirstCell();

    AppContext& m_context;
    Prompter& m_prompter;
    const Setup m_setup;
    ChoiceComboFiller* m_choiceFiller = nullptr;  // reads the lists for the drop-downs
    int m_rows = 50;
    bool m_reloadOnClose = false;
    bool m_saving = false;
    bool m_settingCell = false;
    int m_lunarRequest = 0;

    QDateTimeEdit* m_dateBox = nullptr;
    QLabel* m_lunarLabel = nullptr;
    QHBoxLayout* m_dateRow = nullptr;
    QToolBar* m_toolBar = nullptr;
    QTableWidget* m_grid = nullptr;
    EntryGridDelegate* m_delegate = nullptr;
    QCheckBox* m_continuous = nullptr;
    QPushButton* m_addButton = nullptr;
};
