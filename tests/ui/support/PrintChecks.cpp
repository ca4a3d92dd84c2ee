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

QString pdfInfo(const QString& path, const QString& field) {
    const QString info = runTool(QStringLiteral("pdfinfo"), {path});
    for (const QString& line : info.split(QLatin1Char('\n'))) {
        if (line.startsWith(field + QLatin1Char(':'))) {
            return line.mid(field.size() + 1).trimmed();
        }
    }
    return QString();
}

int pdfPages(const QString& path) {
    const QString pages = pdfInfo(path, QStringLiteral("Pages"));
    return pages.isEmpty() ? -1 : pages.toInt();
}

QString pdfText(const QString& path) {
    return runTool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-raw"), path, QStringLiteral("-")});
}
