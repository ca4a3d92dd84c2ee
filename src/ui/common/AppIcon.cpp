/*
 * Draws the compiled-in SVG onto transparent square pixmaps, either one of a requested size or a
 * set of seven sizes bundled in one icon.
 */
#include "ui/common/AppIcon.h"

#include <QPainter>
#include <QSvgRenderer>

namespace {

// The picture, installed as the desktop icon too (packaging/<id>.svg).
const QString kPicturePath = QStringLiteral(":/icons/" ORLWEN_APP_ID ".svg");

QPixmap render(QSvgRenderer& renderer, int size) {
    QPixmap pixmap(size, size);
    // A new pixmap's pixels are uninitialised, so they are cleared before the picture is painted
    // over them.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

}  // namespace

QPixmap appPicture(int size) {
    QSvgRenderer renderer(kPicturePath);
    return render(renderer, size);
}

QIcon appIcon() {
    QSvgRenderer renderer(kPicturePath);
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        icon.addPixmap(render(renderer, size));
    }
    return icon;
}
