#pragma once

#include <QLabel>

// A one-line label whose text never sets a minimum width: when the label is narrower than its
// text, the text is shown cut with "…" and the whole text is the tooltip. Its size hint is the
// whole text, so a layout gives it the text's width whenever there is room.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = QString(), QWidget* parent = nullptr);

    // True when the label is too narrow for its whole text.
    bool isElided() const;
    // The width the whole text needs, margins included.
    int fullTextWidth() const;

    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
