/*
 * Writes a report as a PDF into a locked temporary file beside the target and renames it over the
 * target at the end. The calls go open(), write(), then commit() when write() returned Written, or
 * else discard(). open() first clears away temporaries that nobody holds locked, then locks its
 * own. write() tries the program's own writer, starts over with QPdfWriter when that one meets a
 * face it cannot embed, and syncs the file to the disk before it reports success.
 */
#include "ui/print/ReportPdfFile.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "ui/print/PdfReportDocument.h"
#include "ui/print/ReportRenderer.h"

namespace {

// QTemporaryFile puts this many letters and digits in place of the template's XXXXXX.
constexpr int kRandomLength = 6;

bool isRandomPart(QStringView part) {
    if (part.size() != kRandomLength) {
        return false;
    }
    return std::all_of(part.begin(), part.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    });
}

// Removes a temporary file that no save holds locked: its save was killed (a lock goes with
// the process that held it).
void removeIfUnlocked(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // O_NOFOLLOW makes the open fail on a symbolic link, and O_CLOEXEC keeps the descriptor from
    // programs started meanwhile.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return;
    }
    // A flock lock belongs to the opened file, not to the process, so a save running in this same
    // program is respected too; LOCK_NB answers at once instead of waiting for it.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        ::unlink(name.constData());
    }
    ::close(fd);
}

}  // namespace

ReportPdfFile::ReportPdfFile(const QString& path) : m_path(path), m_file(path) {}

bool ReportPdfFile::isTemporaryName(const QString& name, const QString& target) {
    // For the target "a.pdf" the prefix is ".a.pdf." with 7 characters, so ".a.pdf.x7Kq2Z" fits
    // with its 13 and ".a.pdf.backup1" with 14 does not.
    const QString prefix = QStringLiteral(".") + target + QStringLiteral(".");
    return name.size() == prefix.size() + kRandomLength && name.startsWith(prefix) &&
           isRandomPart(QStringView(name).mid(prefix.size()));
}

bool ReportPdfFile::open() {
    const QFileInfo target(m_path);
    const QDir folder = target.absoluteDir();
    const QStringList hidden =
        folder.entryList({QStringLiteral(".") + target.fileName() + QStringLiteral(".*")},
                         QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : hidden) {
        if (isTemporaryName(name, target.fileName())) {
            removeIfUnlocked(folder.filePath(name));
        }
    }
    if (!m_file.open()) {
        return false;
    }
    // The lock has to be held before any page is written, or another save to this path could take
    // the file for one left by a killed save.
    auto* file = qobject_cast<QFileDevice*>(&m_file.device());
    if (file == nullptr || ::flock(file->handle(), LOCK_EX | LOCK_NB) != 0) {
        m_file.discard();
        return false;
    }
    return true;
}

ReportPdfFile::Result ReportPdfFile::write(const ReportRenderer& renderer, const Control& control) {
    auto* file = qobject_cast<QFileDevice*>(&m_file.device());
    if (file == nullptr || !file->isOpen()) {
        return Result::Failed;
    }
    bool unsupported = false;
    Result result = writeOwn(*file, renderer, control, unsupported);
    // Going back to the start is not enough: if the second PDF were shorter, bytes of the first
    // would follow its end. The progress counts from page 1 again in the second pass.
    if (unsupported) {
        // A face our writer does not embed: the file is written again by Qt's writer.
        if (!file->seek(0) || !file->resize(0)) {
            return Result::Failed;
        }
        result = writeQt(*file, renderer, control);
    }
    if (result != Result::Written) {
        return result;
    }
    // The file on the disk holds every byte only when the flush and the sync succeed.
    if (file->error() != QFileDevice::NoError || !file->flush() || file->size() <= 0 ||
        ::fsync(file->handle()) != 0) {
        return Result::Failed;
    }
    return Result::Written;
}

ReportPdfFile::Result ReportPdfFile::writeOwn(QFileDevice& file, const ReportRenderer& renderer,
                                              const Control& control, bool& unsupported) {
    PdfReportDocument document(&file, renderer.pageLayout(), kResolution);
    document.setCreator(kCreator);
    document.setTitle(renderer.table().documentTitle());
    // Declared after the document so that it is destroyed first: an early return below ends the
    // painting while the device still exists.
    QPainter painter;
    if (!painter.begin(&document)) {
        return Result::Failed;
    }
    const double dotsPerMm = document.logicalDpiX() / 25.4;
    for (int page = 0; page < renderer.pageCount(); ++page) {
        if (control.cancel != nullptr && control.cancel->load()) {
            painter.end();
            return Result::Cancelled;
        }
        if (page > 0 && !document.newPage()) {
            return Result::Failed;
        }
        renderer.paintPage(painter, page, dotsPerMm);
        // Asked before hasFailed(), so that an unsupported face leads to the second writer and is
        // not taken for a plain failure.
        if (document.isUnsupported()) {
            painter.end();
            unsupported = true;
            return Result::Failed;
        }
        // A write that failed (a full disk) shows in the file's error; stop at once.
        if (document.hasFailed() || file.error() != QFileDevice::NoError) {
            return Result::Failed;
        }
        if (control.progress) {
            control.progress(page + 1);
        }
    }
    if (!painter.end() || document.hasFailed()) {
        return Result::Failed;
    }
    return Result::Written;
}

ReportPdfFile::Result ReportPdfFile::writeQt(QFileDevice& file, const ReportRenderer& renderer,
                                             const Control& control) {
    QPdfWriter writer(&file);
    writer.setResolution(kResolution);
    writer.setCreator(kCreator);
    writer.setTitle(renderer.table().documentTitle());
    if (!writer.setPageLayout(renderer.pageLayout())) {
        return Result::Failed;
    }
    QPainter painter;
    if (!painter.begin(&writer)) {
        return Result::Failed;
    }
    // 600 dots per inch give about 23.6 dots per millimetre.
    const double dotsPerMm = writer.logicalDpiX() / 25.4;
    for (int page = 0; page < renderer.pageCount(); ++page) {
        if (control.cancel != nullptr && control.cancel->load()) {
            painter.end();
            return Result::Cancelled;
        }
        if (page > 0 && !writer.newPage()) {
            return Result::Failed;
        }
        renderer.paintPage(painter, page, dotsPerMm);
        if (file.error() != QFileDevice::NoError) {
            return Result::Failed;
        }
        if (control.progress) {
            control.progress(page + 1);
        }
    }
    // end() still writes the closing parts of the PDF, so write() checks the file's error once
    // more after it.
    return painter.end() ? Result::Written : Result::Failed;
}

bool ReportPdfFile::commit() {
    return m_file.commit();
}

void ReportPdfFile::discard() {
    m_file.discard();
}

bool ReportPdfFile::save(const ReportRenderer& renderer, const QString& path) {
    ReportPdfFile file(path);
    if (!file.open()) {
        return false;
    }
    // An empty Control has no cancel flag and no progress call, so the writing runs to its end in
    // the caller's thread.
    if (file.write(renderer, Control()) != Result::Written) {
        file.discard();
        return false;
    }
    return file.commit();
}
