#include "ui/mainwin/MainCommands.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include "ui/common/ToolIcons.h"
#include "ui/mainwin/ExitAction.h"

const MainCommands::Row* MainCommands::find(Id id) {
    for (const Row& row : kRows) {
        if (row.id == id && id != Id::Separator) {
            return &row;
        }
    }
    return nullptr;
}

const MainCommands::Row* MainCommands::guardedBy(ProtectedOperation operation) {
    for (const Row& row : kRows) {
        if (row.guard == operation) {
            return &row;
        }
    }
    return nullptr;
}

QIcon MainCommands::icon(const Row& row) {
    if (row.icon == nullptr) {
        return QIcon();
    }
    QIcon found = ToolIcons::icon(QString::fromLatin1(row.icon));
    for (const char* fallback : row.iconFallbacks) {
        if (!found.isNull() || fallback == nullptr) {
            break;
        }
        found = ToolIcons::icon(QString::fromLatin1(fallback));
    }
    return found;
}

void MainCommands::fillToolBar(QToolBar* toolBar, QMenu* rangeMenu,
                               const std::function<void(const Row&)>& run) {
    for (const Row& row : kRows) {
        if ((row.places & ToolBar) == 0) {
            continue;
        }
        if (row.caption == nullptr) {
            toolBar->addSeparator();
            continue;
        }
        const QString caption = QString::fromUtf16(row.caption);
        const QIcon shown = icon(row);
        QAction* action = nullptr;
        if (row.id == Id::Range) {
            auto* button = new QToolButton(toolBar);
            button->setObjectName(QStringLiteral("rangeButton"));
            button->setText(caption);
            button->setIcon(shown);
            button->setMenu(rangeMenu);
            button->setPopupMode(QToolButton::InstantPopup);
            button->setToolButtonStyle(toolBar->toolButtonStyle());
            button->setIconSize(toolBar->iconSize());
            action = toolBar->addWidget(button);
            action->setText(caption);
        } else {
            action = toolBar->addAction(caption);
            QObject::connect(action, &QAction::triggered, toolBar, [run, &row] { run(row); });
        }
        action->setObjectName(QString::fromLatin1(row.objectName));
        if (action->icon().isNull()) {
            action->setIcon(shown);
        }
    }
}

void MainCommands::fillMenu(QMenu* menu, Place place, QWidget* window,
                            const std::function<void(const Row&)>& run) {
    for (const Row& row : kRows) {
        if ((row.places & place) == 0) {
            continue;
        }
        if (row.caption == nullptr) {
            menu->addSeparator();
            continue;
        }
        QAction* action = nullptr;
        if (row.id == Id::Exit) {
            action = new ExitAction(window);
            menu->addAction(action);
        } else {
            action = menu->addAction(QString::fromUtf16(row.caption));
        }
        QObject::connect(action, &QAction::triggered, menu, [run, &row] { run(row); });
    }
}
