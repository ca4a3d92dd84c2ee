/*
 * Holds a test until the window's filler is idle.
 */
#include "WaitForLists.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "ui/common/ChoiceComboFiller.h"

void waitForLists(QWidget& window) {
    auto* filler = window.findChild<ChoiceComboFiller*>();
    QVERIFY(filler);
    // Spies before the isBusy() check, so no settled signal slips between.
    QSignalSpy settled(filler, &ChoiceComboFiller::settled);
    QVERIFY(!filler->isBusy() || settled.wait());
}
