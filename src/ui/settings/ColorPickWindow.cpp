/*
 * Keeps each colour as the data of its combo box item, so the selected item is itself the answer
 * that colour() returns and colourChosen() carries. The order is fixed: the named colours, then at
 * most one custom item, and last the entry for other colours, which is recognised by having no
 * data. Both the caller and the platform dialog's result go through setColour(), and m_shownIndex
 * remembers the item to return to.
 */
#include "ui/settings/ColorPickWindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/common/Prompter.h"

namespace {

// The colours offered by name: the sixteen basic colours of the Windows palette.
struct NamedColour {
    const char16_t* name;
    QRgb rgb;
};
constexpr NamedColour kColours[] = {
    {u"黑色", 0x000000}, {u"白色", 0xFFFFFF},   {u"红色", 0xFF0000}, {u"绿色", 0x00FF00},
    {u"蓝色", 0x0000FF}, {u"黄色", 0xFFFF00},   {u"青色", 0x00FFFF}, {u"洋红", 0xFF00FF},
    {u"灰色", 0x808080}, {u"银色", 0xC0C0C0},   {u"栗色", 0x800000}, {u"深绿", 0x008000},
    {u"藏青", 0x000080}, {u"橄榄色", 0x808000}, {u"紫色", 0x800080}, {u"深青", 0x008080},
};

const QString kCustomName = QStringLiteral("自定义");
const QString kOtherName = QStringLiteral("其他颜色…");

QPixmap swatch(const QColor& colour) {
    QPixmap pixmap(16, 12);
    pixmap.fill(colour);
    QPainter painter(&pixmap);
    painter.setPen(Qt::darkGray);
    // An outline covers one pixel more than the size given, so 15 by 11 frames the 16 by 12 pixmap
    // exactly.
    painter.drawRect(0, 0, pixmap.width() - 1, pixmap.height() - 1);
    return pixmap;
}

}  // namespace

ColorPickWindow::ColorPickWindow(Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_prompter(prompter) {
    setWindowTitle(QStringLiteral("选择颜色"));
    setObjectName(QStringLiteral("colorPickWindow"));

    m_picker = new QComboBox(this);
    m_picker->setObjectName(QStringLiteral("colourPicker"));
    for (const NamedColour& named : kColours) {
        addColourItem(QString::fromUtf16(named.name), QColor::fromRgb(named.rgb));
    }
    m_picker->addItem(kOtherName);
    // activated comes only from the user's choice, so the setCurrentIndex() calls in this class do
    // not run onActivated() again.
    connect(m_picker, &QComboBox::activated, this, &ColorPickWindow::onActivated);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("colourOk"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("colourCancel"));
    connect(ok, &QPushButton::clicked, this, [this] {
        emit colourChosen(colour());
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(m_picker);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    resize(QSize(225, 74).expandedTo(sizeHint()));
}

void ColorPickWindow::addColourItem(const QString& name, const QColor& colour, int at) {
    if (at < 0) {
        m_picker->addItem(QIcon(swatch(colour)), name, colour);
    } else {
        m_picker->insertItem(at, QIcon(swatch(colour)), name, colour);
    }
}

int ColorPickWindow::indexOf(const QColor& colour) const {
    for (int i = 0; i < m_picker->count(); ++i) {
        const QVariant item = m_picker->itemData(i);
        // The last entry has no data and is skipped, so it cannot pass for a colour. Comparing
        // rgb() leaves alpha out.
        if (item.isValid() && item.value<QColor>().rgb() == colour.rgb()) {
            return i;
        }
    }
    return -1;
}

void ColorPickWindow::setColour(const QColor& colour) {
    int index = indexOf(colour);
    if (index < 0) {
        // One "自定义" item, just before "其他颜色…", holds a colour without a name.
        const int other = m_picker->count() - 1;
        // The custom item's place follows the 16 names, at index 16. At first there are 17 items,
        // so other is 16 and the item is inserted; after that there are 18, other is 17, and the
        // item is overwritten.
        const int customAt = static_cast<int>(std::size(kColours));
        if (other > customAt) {
            m_picker->setItemData(customAt, colour);
            m_picker->setItemIcon(customAt, QIcon(swatch(colour)));
        } else {
            addColourItem(kCustomName, colour, customAt);
        }
        index = customAt;
    }
    m_picker->setCurrentIndex(index);
    m_shownIndex = index;
}

QColor ColorPickWindow::colour() const {
    return m_picker->currentData().value<QColor>();
}

void ColorPickWindow::onActivated(int index) {
    if (m_picker->itemData(index).isValid()) {
        m_shownIndex = index;
        return;
    }
    // "其他颜色…": any colour through the platform's colour dialog; cancelling keeps the
    // colour shown before.
    const QColor before = m_picker->itemData(m_shownIndex).value<QColor>();
    // The box already shows "其他颜色…" at this point, so the old item goes back before the dialog
    // opens and colour() keeps returning a real colour.
    m_picker->setCurrentIndex(m_shownIndex);
    if (const std::optional<QColor> chosen =
            m_prompter.colour(this, before, QStringLiteral("选择颜色"))) {
        setColour(*chosen);
    }
}
