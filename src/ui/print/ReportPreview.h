#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <memory>

class Prompter;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QProgressDialog;
class ReportPageView;
class ReportRenderer;
class ReportTable;

// The print preview of a report table, a window of its own with the caption "打印预览": the
// pages one below the other, painted by the one report renderer only as they come into view (so
// the first page shows at once however long the report), with the preview's tools — fit width,
// fit page, zoom, first / previous / page number / next / last page, 打印 with the printer dialog
// — and "保存为PDF".
//
// 保存为PDF writes the pages on a worker behind a window-modal progress dialog ("第 n 页，共 N
// 页", with a cancel button) into a temporary file beside the chosen one, which replaces it only
// when every page was written: a cancel or a failure leaves an earlier file as it was, and a
// failure is told through the prompter. 打印 paints the chosen pages on a worker behind the same
// kind of progress dialog.
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    // The table lives as long as the preview.
    ReportPreview(std::shared_ptr<const ReportTable> table, Prompter& prompter,
                  QWidget* parent = nullptr);
    ~ReportPreview() override;

    // Opens the preview as a window of its own (not modal); it deletes itself when closed.
    static ReportPreview* open(std::shared_ptr<const ReportTable> table, Prompter& prompter,
                               QWidget* parent);

    // Writes the table's pages to a PDF file on the calling thread, replacing the file whole;
    // false when the file could not be written (an earlier file then stays as it was).
    static bool writePdf(const ReportTable& table, const QString& path);

    // Starts saving the pages to a PDF file (what 保存为PDF does after its file dialog);
    // pdfSaveEnded tells the end, after a saved file was told ("已保存到 …") with the offer to
    // open its folder. Ignored while a save or a print runs.
    void savePdf(const QString& path);
    // Starts printing pages first..last (1-based) on the printer (what 打印 does after the
    // printer dialog), on a worker behind the same kind of progress dialog; printEnded tells the
    // end. Ignored while a save or a print runs.
    void printPages(std::unique_ptr<QPrinter> printer, int first, int last);
    bool isBusy() const { return m_job != nullptr; }

    ReportPageView* pageView() const { return m_view; }

    // The folder 保存为PDF's dialog starts in: the folder of the last PDF saved in this session,
    // at first the user's documents folder.
    static QString startFolder();

    static inline const QString kTitle = QStringLiteral("打印预览");
    static inline const QString kSavePdfText = QStringLiteral("保存为PDF");
    static inline const QString kProgressText = QStringLiteral("正在保存为PDF：第 %1 页，共 %2 页");
    static inline const QString kPrintProgressText = QStringLiteral("正在打印：第 %1 页，共 %2 页");
    static inline const QString kPrintFailedText =
        QStringLiteral("打印失败，请检查打印机是否可用！");
    static inline const QString kSavedText =
        QStringLiteral("已保存到 %1\n\n是否打开所在的文件夹？");
    static inline const QString kSaveFailedText = QStringLiteral(
        "保存为PDF失败，文件没有保存！请检查所选文件夹是否可以写入，以及磁盘空间是否足够。");

signals:
    // A save ended: saved (the file replaced), or not (cancelled or failed).
    void pdfSaveEnded(bool saved);
    // A print ended: every page sent to the printer, or not (cancelled or failed).
    void printEnded(bool printed);

private:
    struct Job;

    void buildToolBar();
    void askAndSavePdf();
    void print();
    void showProgress(const std::shared_ptr<Job>& job, const QString& format, const QString& name,
                      int pages);
    std::shared_ptr<Job> endProgress();
    void endSave(int result);
    void endPrint(bool printed);
    void showPage(int page);
    void showZoom(double zoom);

    std::shared_ptr<const ReportTable> m_table;
    std::shared_ptr<const ReportRenderer> m_renderer;
    Prompter& m_prompter;
    ReportPageView* m_view = nullptr;
    QLineEdit* m_pageEdit = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QAction* m_firstAction = nullptr;
    QAction* m_previousAction = nullptr;
    QAction* m_nextAction = nullptr;
    QAction* m_lastAction = nullptr;
    QAction* m_printAction = nullptr;
    QAction* m_savePdfAction = nullptr;
    std::shared_ptr<Job> m_job;
    QPointer<QProgressDialog> m_progress;
};
