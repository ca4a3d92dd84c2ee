/*
 * Print tests read results from outside through these helpers: the preview windows on screen, the
 * output of poppler's command line tools, and the layout of a shown window. The PDF helpers build
 * on one another, from runTool() to pdfInfo() to pdfPages(), so a tool that fails ends as an empty
 * text or -1 rather than a test failure. cutTexts() stands apart: it walks the window's child
 * widgets and compares the room each one has with what its text needs.
 */
#include "PrintChecks.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionGroupBox>

#include "ui/print/ReportPreview.h"

QList<ReportPreview*> openPreviews() {
    QList<ReportPreview*> previews;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // topLevelWidgets() also lists hidden windows, so a preview that was closed but not yet
        // deleted has to be left out here.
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
    // Also false when the program could not be started, so a missing tool looks like one that
    // timed out. The exit code is not looked at.
    if (!process.waitForFinished(60000)) {
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString pdfInfo(const QString& path, const QString& field) {
    const QString info = runTool(QStringLiteral("pdfinfo"), {path});
    for (const QString& line : info.split(QLatin1Char('\n'))) {
        // The colon makes the whole field name match: "Page" does not find the line "Pages: 3",
        // while "Pages" does and gives "3" after the trim.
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

namespace {

QString cut(const QWidget& widget, const QString& text, QSize needs) {
    return QStringLiteral("%1 '%2' needs %3x%4, has %5x%6")
        .arg(QString::fromLatin1(widget.metaObject()->className()), text)
        .arg(needs.width())
        .arg(needs.height())
        .arg(widget.width())
        .arg(widget.height());
}

// Whether the widget lies in a scroll area of the window (where it may reach out of sight).
bool inScrollArea(const QWidget& widget, const QWidget& window) {
    for (const QWidget* up = widget.parentWidget(); up != nullptr && up != &window;
         up = up->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(up) != nullptr) {
            return true;
        }
    }
    return false;
}

}  // namespace

QStringList cutTexts(const QWidget& window) {
    QStringList found;
    const QRect inside = window.rect();
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        // Skips widgets hidden inside the window, and children that are windows of their own,
        // whose positions say nothing about this one.
        if (!widget->isVisibleTo(&window) || widget->window() != &window) {
            continue;
        }
        QString text;
        QSize needs;
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            text = label->text();
            // Measuring rich text as plain text would count its tags. The continue also spares
            // these labels, and empty ones, the check against the window's edges below.
            if (text.isEmpty() || label->textFormat() == Qt::RichText) {
                continue;
            }
            const QRect area = label->contentsRect();
            if (label->wordWrap()) {
                // The width is set to what the label has, so a wrapped label can only be reported
                // for its height.
                needs = QSize(area.width(), label->heightForWidth(label->width()));
            } else {
                needs = label->fontMetrics().size(0, text);
            }
            if (needs.width() > area.width() || needs.height() > label->height()) {
                found << cut(*label, text, needs);
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            text = button->text();
            // A push button's hint holds the style's least width; its text needs less.
            needs = qobject_cast<QPushButton*>(button) != nullptr
                        ? button->fontMetrics().size(Qt::TextShowMnemonic, text) +
                              QSize(button->icon().isNull() ? 4 : button->iconSize().width() + 8, 0)
                        : button->sizeHint();
            if (!text.isEmpty() &&
                (needs.width() > button->width() || needs.height() > button->height())) {
                found << cut(*button, text, needs);
            }
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            text = group->title();
            QStyleOptionGroupBox option;
            option.initFrom(group);
            option.text = text;
            option.subControls = QStyle::SC_GroupBoxLabel;
            option.features =
                group->isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::FrameFeatures();
            option.lineWidth = 1;
            const QRect title = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                               QStyle::SC_GroupBoxLabel, group);
            needs = group->fontMetrics().size(0, text);
            // The style's title rectangle decides; the measured size only goes into the message.
            if (!text.isEmpty() && !group->rect().contains(title)) {
                found << cut(*group, text, needs);
            }
        }
        // Brought into window coordinates, because a nested widget's own position is relative to
        // its parent.
        const QRect placed(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        if (!inside.contains(placed) && !inScrollArea(*widget, window)) {
            found << QStringLiteral("%1 '%2' reaches out of the window")
                         .arg(QString::fromLatin1(widget->metaObject()->className()), text);
        }
    }
    return found;
}
