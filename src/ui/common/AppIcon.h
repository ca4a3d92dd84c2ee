#pragma once

#include <QIcon>
#include <QPixmap>

// The program's icon and picture, painted at run time (a red seal with "记").
QPixmap appPicture(int size);
QIcon appIcon();
