#pragma once

#include <QColor>
#include <QDialog>

class Prompter;
class QComboBox;

// The small colour chooser of the advanced settings window: a drop-down of named colours (with
// "其他颜色…" for any colour, through the platform's colour dialog) and "确定" / "取消".
// "确定" reports the colour with colourChosen() and closes; "取消" closes. Opened modeless.
class ColorPickWindow : public QDialog {
    Q_OBJECT
public:
    explicit ColorPickWindow(Prompter& prompter, QWidget* parent = nullptr);

    // Shows this colour in the picker; a colour that has no name in the list is added as
    // "自定义".
    void setColour(const QColor& colour);
    QColor colour() const;

signals:
    void colourChosen(const QColor& colour);

private:
    void onActivated(int index);
    int indexOf(const QColor& colour) const;
    void addColourItem(const QString& name, const QColor& colour, int at = -1);

    Prompter& m_prompter;
    QComboBox* m_picker = nullptr;
    int m_shownIndex = 0;  // the colour shown before "其他颜色…" was picked
};
