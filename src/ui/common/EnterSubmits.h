#pragma once

#include <QList>
#include <QObject>

class QAbstractButton;
class QWidget;

// Enter (Return or the keypad's Enter) in any of a form's controls presses the form's button,
// as a dialog's default button would, also in windows that are not dialogs. The key is taken
// before the control sees it, so a drop-down's own handling cannot submit the form twice; a
// drop-down's open list keeps Enter for choosing its item.
class EnterSubmits : public QObject {
    Q_OBJECT
public:
    // The filter lives as long as the button.
    static void install(QAbstractButton* button, const QList<QWidget*>& controls);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit EnterSubmits(QAbstractButton* button);
    QAbstractButton* m_button;
};
