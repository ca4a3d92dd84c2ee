#pragma once

#include <QObject>
#include <QString>

class ChartView;
class QThreadPool;
class Prompter;
class QWidget;

// "保存图片" of the chart windows: asks for a path in the dialog "保存图片" (the last path, or the
// user's pictures folder with the window's file name), has the page's own ECharts renderer draw
// the chart at twice its size, and writes the PNG through a temporary file renamed over the
// target. A failure is told as "保存图片失败！"; a page without a chart saves nothing.
class ChartImageSaver : public QObject {
    Q_OBJECT
public:
    // fileName: the name the dialog offers the first time ("收入、支出的图表.png"); the picture
    // is decoded and written on the pool.
    ChartImageSaver(ChartView& view, Prompter& prompter, QThreadPool& pool, QWidget* window,
                    QString fileName);

    void saveImage();
    // A picture is being drawn or written.
    bool isSaving() const { return m_saving; }
    QString lastPath() const { return m_lastPath; }

    static inline const QString kCommandText = QStringLiteral("保存图片");
    static inline const QString kDialogTitle = QStringLiteral("保存图片");
    static inline const QString kFilter = QStringLiteral("PNG图片 (*.png)");
    static inline const QString kFailureText = QStringLiteral("保存图片失败！");

signals:
    // A save asked for finished: saved false when nothing was written (no chart, or a failure).
    void finished(bool saved, const QString& path);

private:
    void write(const QString& path, const QString& dataUrl);
    void written(bool saved, const QString& path);

    ChartView& m_view;
    Prompter& m_prompter;
    QThreadPool& m_pool;
    QWidget* m_window;
    QString m_fileName;
    QString m_lastPath;
    bool m_saving = false;
};
