#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <optional>

#include "core/print/FormulaColumnList.h"
#include "core/print/PrintSettingsRules.h"
#include "core/print/ReportConfig.h"
#include "core/print/ReportRequest.h"

class AppContext;
class Prompter;
class ReportPreview;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableView;

// "打印预览设置": the multi-function print of a list view. The user picks the columns (column 0
// included), the title and its font, the date line, a remark, paper and orientation, the line
// style, the page-number position, rows per page, the body font size, a serial column, the
// background colours, a count or statistics row and formula columns. "打印预览" keeps the
// choices in dy.dat of the data directory when "保存配置" is ticked (and deletes the file when
// not), lays the report out from the list as the view shows it now, opens its print preview and
// closes. The window is not modal and deletes itself when closed. Controls carry object names
// (tests find them with findChild).
//
// While a print preview is open the window opens without content: no columns, no date, nothing
// restored from dy.dat. The rules of the ticks, the sum list, the colour choices and the request
// are PrintSettingsRules'; the window shows them and passes the clicks on.
class PrintPreviewSettingsWindow : public QWidget {
    Q_OBJECT
public:
    // The title font: face, size, bold flag, and the colour it prints in.
    struct TitleFont {
        QFont font;
        QColor colour;
    };

    // source: the list to print; it must outlive the window (its window is the parent).
    PrintPreviewSettingsWindow(AppContext& context, Prompter& prompter, const QTableView& source,
                               QWidget* parent = nullptr);

    // "打印预览": keeps or deletes dy.dat, then makes the request; when it is complete, lays out
    // the report, opens its preview (previewOpened) and closes.
    void showPreview();
    // The controls as a request. Tells the user and gives nullopt when no column, or for the
    // statistics row no column to sum, is ticked.
    std::optional<ReportRequest> makeReportRequest();

    // The choices dy.dat keeps, as the controls show them.
    ReportConfig chosenConfig() const;
    const TitleFont& titleFont() const { return m_titleFont; }
    const FormulaColumnList& formulaColumns() const { return m_formulas; }

    static inline const QString kTitle = QStringLiteral("打印预览设置");
    // The messages are the rules'.
    static inline const QString kErrorTitle = PrintSettingsRules::kErrorTitle;
    static inline const QString kNoticeTitle = PrintSettingsRules::kNoticeTitle;
    static inline const QString kNothingToDeleteText = PrintSettingsRules::kNothingToDeleteText;
    static inline const QString kFileLostText = PrintSettingsRules::kFileLostText;
    static inline const QString kNotAListText = PrintSettingsRules::kNotAListText;
    static inline const QString kNoTemplateText = PrintSettingsRules::kNoTemplateText;

signals:
    // The preview of the report, just opened; this window closes next.
    void previewOpened(ReportPreview* preview);

private:
    enum ColourPicker { TitleRow, Odd, Even };

    void buildControls();
    QWidget* buildColourGroup();
    QWidget* buildTotalsGroup();
    void fillFromSource();
    void showConfig(const ReportConfig& config);

    void columnTickChanged(QListWidgetItem* item);
    // The sum list as the rules hold it.
    void showSumList();
    void colourChoiceToggled(QCheckBox* box, bool ticked);
    // The colour boxes and pickers as the rules hold them.
    void showColourChoice();
    void chooseTitleFont();
    void chooseColour(bool rows, int picker);
    void showColour(bool rows, int picker);
    void addFormulaColumn();
    void showFormulaNames();
    void deleteFormulaColumn();

    QStringList tickedColumnTitles() const;
    double sourceFontPoints() const;

    AppContext& m_context;
    Prompter& m_prompter;
    QPointer<const QTableView> m_source;
    PrintSettingsRules m_rules;
    TitleFont m_titleFont;
    FormulaColumnList m_formulas;
    std::array<int, 3> m_rowColours{};
    std::array<int, 3> m_columnColours{};

    QListWidget* m_columnList = nullptr;
    QLineEdit* m_titleEdit = nullptr;
    QLineEdit* m_dateEdit = nullptr;
    QLineEdit* m_remarkEdit = nullptr;
    QComboBox* m_paperCombo = nullptr;
    QRadioButton* m_portraitRadio = nullptr;
    QRadioButton* m_landscapeRadio = nullptr;
    QButtonGroup* m_lineStyles = nullptr;
    QComboBox* m_pageNumberCombo = nullptr;
    QLineEdit* m_rowsPerPageEdit = nullptr;
    QLineEdit* m_fontSizeEdit = nullptr;
    QCheckBox* m_serialCheck = nullptr;
    QCheckBox* m_saveCheck = nullptr;
    QCheckBox* m_defaultColoursCheck = nullptr;
    QCheckBox* m_builtInColoursCheck = nullptr;
    QCheckBox* m_rowColoursCheck = nullptr;
    QCheckBox* m_columnColoursCheck = nullptr;
    std::array<QPushButton*, 3> m_rowPickers{};
    std::array<QPushButton*, 3> m_columnPickers{};
    QRadioButton* m_noTotalsRadio = nullptr;
    QRadioButton* m_countRadio = nullptr;
    QRadioButton* m_statisticsRadio = nullptr;
    QListWidget* m_sumList = nullptr;
    QListWidget* m_formulaList = nullptr;
    QMenu* m_formulaMenu = nullptr;
};
