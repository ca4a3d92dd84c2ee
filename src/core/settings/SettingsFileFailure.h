#pragma once

#include <QString>

// What both settings windows say when set.ini could not be written: the new options still apply
// until the program ends.
inline QString settingsFileNotWrittenText() {
    return QStringLiteral("设置无法写入set.ini文件，新的设置只在本次运行中有效！");
}
