#pragma once

#include <QString>

#include <atomic>
#include <functional>

#include "core/common/FileReplacement.h"

class QFileDevice;
class ReportRenderer;

// A report saved as a PDF file by replacing the file whole: the pages are written to a hidden
// temporary file beside the target (".name.pdf.XXXXXX"), flushed and synced, and commit() renames
// it over the target. Until then an earlier file at the path stays as it was; a failed write, a
// cancel or a kill never leaves a damaged file at the path.
//
// The pages are written by the program's own PDF writer (PdfReportDocument: each face embedded
// once and cut down, compressed pages); a face it cannot embed (one without TrueType outlines)
// has the file written again by QPdfWriter.
//
// The temporary file is locked (flock) while it is written, so the temporaries that killed saves
// left beside the target, and only those, are removed when the next save opens.
//
// open(), write() and commit() may run on any thread, one at a time; write() touches no widget.
class ReportPdfFile {
public:
    enum class Result { Written, Cancelled, Failed };

    struct Control {
        // Set from another thread to stop the writing between two pages.
        const std::atomic<bool>* cancel = nullptr;
        // Called after each page with the number of pages written so far.
        std::function<void(int pages)> progress;
    };

    explicit ReportPdfFile(const QString& path);

    // Removes what killed saves to this path left, then creates the temporary file; false when
    // the folder does not exist or cannot be written.
    bool open();
    // Writes every page of the renderer into the temporary file. Failed when the PDF could not be
    // painted or a write, the flush or the sync failed (a full disk, a file size limit).
    Result write(const ReportRenderer& renderer, const Control& control);
    // Moves the written file over the target; false (and the temporary file gone) when it fails.
    bool commit();
    // Drops the temporary file; the target stays as it was.
    void discard();

    // open(), write() and commit() in one go.
    static bool save(const ReportRenderer& renderer, const QString& path);

    // Whether a file name is that of a temporary file of a save to the file `target` names.
    static bool isTemporaryName(const QString& name, const QString& target);

    static inline const QString kCreator = QStringLiteral("Orlwen记账本");
    static constexpr int kResolution = 600;

private:
    // Our own writer: fonts embedded once and cut down, pages compressed. `unsupported` is set
    // when a text needs a face it cannot embed.
    static Result writeOwn(QFileDevice& file, const ReportRenderer& renderer,
                           const Control& control, bool& unsupported);
    // Qt's writer, for faces ours cannot embed.
    static Result writeQt(QFileDevice& file, const ReportRenderer& renderer,
                          const Control& control);

    QString m_path;
    FileReplacement m_file;
};
