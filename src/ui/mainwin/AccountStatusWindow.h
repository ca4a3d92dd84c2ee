#pragma once

#include <QWidget>

class QLabel;

// A wide, short window that repeats the status bar in large type: its caption is the filter
// description and its label the totals, one figure per paragraph. Not modal; it places itself
// centred on the main window, 50 pixels above the main window's bottom edge.
class AccountStatusWindow : public QWidget {
    Q_OBJECT
public:
    // mainWindow: the window the status belongs to; it owns this window and places it.
    explicit AccountStatusWindow(QWidget* mainWindow);

    // Sets the caption to the filter description and the label to the totals text with every
    // "，" turned into a paragraph break.
    void showStatus(const QString& filterText, const QString& totalsText);

    // The paragraphs of a totals text: every "，" becomes a blank line.
    static QString paragraphText(const QString& totalsText);

    QLabel* textLabel() const { return m_text; }
    QLabel* pictureLabel() const { return m_picture; }

private:
    void placeOver(QWidget* mainWindow);

    QLabel* m_picture = nullptr;
    QLabel* m_text = nullptr;
};
