#pragma once

#include <QIcon>
#include <QPixmap>

// The program's icon and picture (a red seal with "记"), rendered from the SVG picture compiled in
// as :/icons/<program id>.svg, the same file that is installed as the desktop icon.
QPixmap appPicture(int size);
QIcon appIcon();
