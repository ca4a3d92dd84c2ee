/*
 * Looks for a known desktop calculator on the PATH and launches it as a process of its own, which
 * keeps running after this program ends.
 */
#include "ui/records/SystemCalculator.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

QString findSystemCalculator() {
    // The order is the preference: with both kcalc and xcalc installed, kcalc is returned.
    const QStringList programs = {
        QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),
        QStringLiteral("mate-calc"),        QStringLiteral("galculator"),
        QStringLiteral("qalculate-gtk"),    QStringLiteral("xcalc"),
    };
    for (const QString& program : programs) {
        const QString path = QStandardPaths::findExecutable(program);
        if (!path.isEmpty()) {
            return path;
        }
    }
    return QString();
}

bool startSystemCalculator() {
    const QString path = findSystemCalculator();
    return !path.isEmpty() && QProcess::startDetached(path, {});
}
