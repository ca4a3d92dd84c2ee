#pragma once

#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "core/print/FreePrintSettings.h"
#include "core/print/PrintSource.h"
#include "ui/print/ReportPreview.h"

class Prompter;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

// "自由打印": the quick print of a table of texts. The user picks the columns, a title and its
// font, paper, orientation, rows per page, a line style, a data font size and a row height;
// "打印预览(&P)" keeps the choices in print.ini (section "高级表格打印") when "保存配置" is
// ticked, lays the table out and opens its print preview. The window is not modal; it hides
// while its preview is open and closes when the preview closes. Controls carry object names
// (tests find them with findChild).
class FreePrintWindow : public QWidget {
    Q_OBJECT
public:
    // source: the table to print; caption: the window's caption; defaultTitle: the print title
    // shown instead of the stored one when not empty; settingsPath: the print.ini file.
    FreePrintWindow(PrintSource source, const QString& caption, const QString& defaultTitle,
                    const QString& settingsPath, Prompter& prompter, QWidget* parent = nullptr);
    ~FreePrintWindow() override;

    // "打印预览(&P)".
    void showPreview();
    // The preview this window opened and that is still open; nullptr when none.
    ReportPreview* preview() const { return m_preview; }

    static inline const QString kProgressText = QStringLiteral("正在生成打印预览>>");
    static inline const QString kNoColumnText =
        QStringLiteral("当前没有可打印的内容，请选择要打印的列。");
    static inline const QString kTemplateErrorTitle = QStringLiteral("失败");
    static inline const QString kTemplateErrorText = QStringLiteral("读取打印模板失败。");

private:
    void buildControls();
    void showSettings(const FreePrintSettings& settings);
    // The choices as the controls show them.
    FreePrintSettings chosenSettings() const;
    void chooseTitleFont();
    void tickAll(bool ticked);
    void previewClosed();

    PrintSource m_source;
    QString m_settingsPath;
    Prompter& m_prompter;
    QPointer<ReportPreview> m_preview;
    bool m_previewOpen = false;

    QListWidget* m_columnList = nullptr;
    QCheckBox* m_selectAllCheck = nullptr;
    QLineEdit* m_titleEdit = nullptr;
    QLineEdit* m_titleFontEdit = nullptr;
    QComboBox* m_paperCombo = nullptr;
    QComboBox* m_orientationCombo = nullptr;
    QLineEdit* m_rowsPerPageEdit = nullptr;
    QButtonGroup* m_lineStyles = nullptr;
    QLineEdit* m_fontSizeEdit = nullptr;
    QLineEdit* m_rowHeightEdit = nullptr;
    QCheckBox* m_saveCheck = nullptr;
    QLabel* m_progressLabel = nullptr;
};
