/*
 * Measures the text against the contents rectangle less the label's margin, both when painting and
 * when deciding on a tooltip, so the two agree on whether the text is cut. Nothing is cached: each
 * paint or tooltip request measures the current text again.
 */
#include "ui/common/ElidedLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace {

// The space the label's text may use.
QRect textRect(const QLabel& label) {
    const int m = label.margin();
    return label.contentsRect().adjusted(m, m, -m, -m);
}

}  // namespace

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    // Elision cuts the raw string, so markup in it must not be interpreted.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

int ElidedLabel::fullTextWidth() const {
    const QMargins frame = contentsMargins();
    // The margin counts on both sides: a 100 px text with margin 2 and no frame needs 104.
    return fontMetrics().horizontalAdvance(text()) + frame.left() + frame.right() + 2 * margin();
}

bool ElidedLabel::isElided() const {
    return fontMetrics().horizontalAdvance(text()) > textRect(*this).width();
}

QSize ElidedLabel::minimumSizeHint() const {
    // Any width will do: what does not fit is cut and shown in the tooltip.
    return QSize(0, QLabel::minimumSizeHint().height());
}

bool ElidedLabel::event(QEvent* event) {
    // A tooltip set by the caller takes precedence and is left to QLabel.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (isElided()) {
            QToolTip::showText(help->globalPos(), text(), this);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QLabel::event(event);
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event);
    QPainter painter(this);
    drawFrame(&painter);
    const QRect rect = textRect(*this);
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, rect.width());
    style()->drawItemText(&painter, rect,
                          static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment())),
                          palette(), isEnabled(), shown, foregroundRole());
}
