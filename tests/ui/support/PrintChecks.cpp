#include "PrintChecks.h"

#include <QApplication>
#include <QProcess>

#include "ui/print/ReportPreview.h"

QList<ReportPreview*> openPreviews() {
    QList<ReportPreview*> previews;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* preview = qobject_cast<ReportPreview*>(widget);
            preview != nullptr && preview->isVisible()) {
            previews << preview;
        }
    }
    return previews;
}

QString runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

int pdfPages(const QString& path) {
    const QString info = runTool(QStringLiteral("pdfinfo"), {path});
    const qsizetype at = info.indexOf(QStringLiteral("Pages:"));
    return at < 0 ? -1 : info.mid(at + 6).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
}

QString pdfText(const QString& path) {
    return runTool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-raw"), path, QStringLiteral("-")});
}
