#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class ReportPreview;

// What the print tests look at from outside: the preview windows open on the screen, and PDF
// files read back with poppler's tools.

// Every visible print preview window.
QList<ReportPreview*> openPreviews();

// Runs a command and returns what it wrote to standard output; empty when it did not end within
// a minute.
QString runTool(const QString& program, const QStringList& arguments);

// The page count pdfinfo gives for a PDF file; -1 when it gives none.
int pdfPages(const QString& path);

// A field of pdfinfo's answer ("Title", "Pages"), trimmed; empty when it gives none.
QString pdfInfo(const QString& path, const QString& field);

// The text of a PDF file as pdftotext -raw reads it, pages separated by form feeds.
QString pdfText(const QString& path);

class QWidget;

// The texts of a shown window that do not show whole: a label, button, check box, radio button
// or group box title narrower or lower than its text needs, or a widget reaching out of the
// window. Each as "class 'text' needs WxH, has WxH".
QStringList cutTexts(const QWidget& window);
