#include "core/backup/LedgerBackup.h"

#include <QDir>
#include <QFile>

#include "core/backup/BackupPartFile.h"
#include "core/backup/BackupRetention.h"
#include "core/common/FileReplacement.h"
#include "core/startup/ProgramFolders.h"
#include "core/store/Database.h"
#include "core/text/Gb18030.h"

namespace {

// The help text's lines, with %1 for the data folder's name and %2 for the default backup
// folder's; the last line is followed by the web site address.
const char16_t* const kHelpLines[] = {
    u"如果当前记录的数据丢失或损坏了，可以用如下方法还原数据库：",
    u"1、关闭Orlwen记账本软件。",
    u"2、把%1文件夹中的zb.brov文件删除或改名。",
    u"3、把%2文件夹或自定义备份位置中最近备份的数据库复制一个到%1文件夹中，改名为zb."
    u"brov。",
    u"4、重新打开软件就可以恢复数据。",
    u"",
    u"设置关闭软件后自动备份数据库，每次关闭软件都会自动备份，如果时间长了，会产生很多的文件，"
    u"需要手动在%2文件夹或自定义备份的文件夹中，把历史的数据删除掉，比如只保留最近3天备份的，"
    u"3天前的都删除掉，这样可以释放磁盘空间。",
    u"",
    u"注意：%1文件夹中的zb.brov是当前记录的数据，如果没有丢失或损坏，不能随便删除或改名，"
    u"否则数据会丢失。备份数据库的目的是以防万一，能不用就不要用。最好定期把数据发送到自己的网盘或"
    u"邮箱中备份，以免硬盘坏了，导致数据完全丢失。",
    u"",
    u"",
    u"如有疑问，可以联系我们在线客服处理，我们的官网是：",
};

// Writes the help file whole through a temporary file, so an older one stays until the new one
// is complete.
bool writeHelpFile(const QString& folder, const ProgramFolders& folders) {
    FileReplacement file(QDir(folder).filePath(LedgerBackup::helpFileName()));
    if (!file.open()) {
        return false;
    }
    const QByteArray bytes = LedgerBackup::helpFileBytes(folders);
    if (file.device().write(bytes) != bytes.size()) {
        file.discard();
        return false;
    }
    return file.commit();
}

// True when the two files hold the same bytes. The sizes and the database headers (with SQLite's
// change counter) are compared first, so a ledger that changed costs no reading of the files.
bool sameBytes(const QString& first, const QString& second) {
    constexpr qint64 kHeaderBytes = 100;
    constexpr qint64 kChunkBytes = 1 << 20;
    QFile a(first);
    QFile b(second);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.size() != b.size() ||
        a.read(kHeaderBytes) != b.read(kHeaderBytes)) {
        return false;
    }
    while (!a.atEnd()) {
        const QByteArray chunk = a.read(kChunkBytes);
        if (chunk.isEmpty() || chunk != b.read(kChunkBytes)) {
            return false;
        }
    }
    return b.atEnd();
}

LedgerBackup::Outcome makeNamed(Database& ledgerDb, const QString& folder, const QString& name,
                                const ProgramFolders& folders,
                                const LedgerBackup::Progress& progress, bool skipSameAsNewest) {
    constexpr int kWhole = 100;
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        return {};
    }
    const QDir dir(folder);
    const QString target = dir.filePath(name);

    // The copy goes into the folder's part file (same file system, so the rename is atomic); a
    // backup of the same second is replaced only by a finished copy. A failed copy's part file
    // goes with part.
    QString kept;
    bool sameAsNewest = false;
    {
        BackupPartFile part(folder);
        if (!part.acquire()) {
            return {};
        }
        Database::CopyProgress pages;
        if (progress) {
            pages = [&progress](int copied, int total) {
                progress(total > 0 ? static_cast<int>(qint64(copied) * kWhole / total) : kWhole);
            };
        }
        if (!ledgerDb.backupTo(part.path(), pages)) {
            return {};
        }
        const QStringList names =
            skipSameAsNewest ? BackupRetention::backupNames(folder) : QStringList();
        sameAsNewest = !names.isEmpty() && sameBytes(part.path(), dir.filePath(names.first()));
        if (sameAsNewest) {
            kept = dir.filePath(names.first());
        } else if (part.commitAs(target)) {
            kept = target;
        } else {
            return {};
        }
    }
    // A copy not kept is gone with its part file before the help file is written, so a kill
    // leaves at most one file behind.

    // The backup stays even when the help file cannot be rewritten; the failure is reported.
    return {writeHelpFile(folder, folders), kept, sameAsNewest};
}

}  // namespace

QString LedgerBackup::safetyFileName(const QDateTime& now) {
    QString name = fileName(now);
    name.insert(name.size() - int(sizeof(".brov") - 1), QStringLiteral("_before_restore"));
    return name;
}

QString LedgerBackup::fileName(const QDateTime& now) {
    return QStringLiteral("zb_%1%2%3_%4%5%6.brov")
        .arg(now.date().year())
        .arg(now.date().month(), 2, 10, QLatin1Char('0'))
        .arg(now.date().day(), 2, 10, QLatin1Char('0'))
        .arg(now.time().hour(), 2, 10, QLatin1Char('0'))
        .arg(now.time().minute(), 2, 10, QLatin1Char('0'))
        .arg(now.time().second(), 2, 10, QLatin1Char('0'));
}

QString LedgerBackup::helpFileName() {
    return QStringLiteral("还原数据说明.txt");
}

QByteArray LedgerBackup::helpFileBytes(const ProgramFolders& folders) {
    QStringList lines;
    for (const char16_t* line : kHelpLines) {
        lines << QString::fromUtf16(line);
    }
    // One arg() call for both names, so a folder name holding "%2" stays as it is.
    const QString text = lines.join(QStringLiteral("\r\n"))
                             .arg(folders.dataFolderName(), folders.backupFolderName());
    return toGb18030(text + QStringLiteral(ORLWEN_SITE_URL) + QStringLiteral("（Tesmor）"));
}

QString LedgerBackup::folderFor(const QString& configured, const QString& defaultFolder) {
    return configured.isEmpty() ? defaultFolder : configured;
}

LedgerBackup::Outcome LedgerBackup::make(Database& ledgerDb, const QString& folder,
                                         const QDateTime& now, const ProgramFolders& folders,
                                         const Progress& progress) {
    return makeNamed(ledgerDb, folder, fileName(now), folders, progress, true);
}

LedgerBackup::Outcome LedgerBackup::makeBeforeRestore(Database& ledgerDb, const QString& folder,
                                                      const QDateTime& now,
                                                      const ProgramFolders& folders) {
    return makeNamed(ledgerDb, folder, safetyFileName(now), folders, {}, false);
}
