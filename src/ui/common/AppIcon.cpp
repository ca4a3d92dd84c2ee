#include "ui/common/AppIcon.h"

#include <QFont>
#include <QPainter>

QPixmap appPicture(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xC6, 0x28, 0x28));
    const qreal radius = size * 0.18;
    painter.drawRoundedRect(QRectF(0, 0, size, size).adjusted(1, 1, -1, -1), radius, radius);
    painter.setPen(Qt::white);
    QFont font;
    font.setPixelSize(static_cast<int>(size * 0.62));
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("记"));
    return pixmap;
}

QIcon appIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128}) {
        icon.addPixmap(appPicture(size));
    }
    return icon;
}
