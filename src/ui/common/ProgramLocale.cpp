/*
 * Replaces Qt's default locale, so call it before creating widgets.
 */
#include "ui/common/ProgramLocale.h"

#include <QLocale>

void useProgramLocale() {
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}
