#include "ui/mainwin/RecordStatusBar.h"

#include <QMouseEvent>
#include <QStatusBar>

#include <utility>

#include "core/recordlist/RecordListController.h"
#include "ui/common/ElidedLabel.h"

RecordStatusBar::RecordStatusBar(QStatusBar* bar, const RecordListController& controller,
                                 std::function<void()> clicked)
    : QObject(bar), m_bar(bar), m_clicked(std::move(clicked)) {
    bar->setSizeGripEnabled(true);
    m_part0 = new ElidedLabel(controller.filterStatus().text, bar);
    m_part0->setObjectName(QStringLiteral("statusPart0"));
    m_part0->setMinimumWidth(controller.filterStatus().width);
    m_part1 = new ElidedLabel(controller.message(), bar);
    m_part1->setObjectName(QStringLiteral("statusPart1"));
    m_part1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_part1->setMinimumWidth(1);
    bar->addWidget(m_part0);
    bar->addWidget(m_part1, 1);
    bar->installEventFilter(this);
    m_part0->installEventFilter(this);
    m_part1->installEventFilter(this);

    connect(&controller, &RecordListController::filterStatusChanged, this,
            [this](const QString& text, int width) {
                m_part0->setText(text);
                m_part0->setMinimumWidth(width);
            });
    connect(&controller, &RecordListController::messageChanged, m_part1, &QLabel::setText);
}

bool RecordStatusBar::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == m_bar || watched == m_part0 || watched == m_part1) &&
        event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        m_clicked();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
