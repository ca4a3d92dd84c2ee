/*
 * Builds the toolbar, the popup menus and the menu bar from the one table kRows. Each filler walks
 * the table in order, keeps the rows whose place bits or menu match, and connects their actions to
 * the caller's run function, which receives the row and decides what happens. Two commands differ:
 * the range command opens the caller's menu instead of calling run, and the exit command is a
 * single action shared by the menus of a window.
 */
#include "ui/mainwin/MainCommands.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

#include "ui/common/ToolIcons.h"
#include "ui/mainwin/ExitAction.h"

// Separator rows share one id, so that id is refused instead of returning whichever separator
// comes first. The pointer leads into the static table and stays valid.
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
        // A row without a guard holds an empty optional, which never equals an operation.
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
        // Stops at the first icon found or at an unused slot. The budget row can try three names
        // in turn, while the change history row has one fallback and then nullptr.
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
        // places is a bit set: ToolBar | ListMenu is 3, and 3 & 1 passes, while WindowMenu is 4,
        // and 4 & 1 is 0.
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
            // A button added through addWidget() does not follow the toolbar's style, so both
            // values are copied once. The toolbar's style and icon size must therefore be set
            // before this call.
            button->setToolButtonStyle(toolBar->toolButtonStyle());
            button->setIconSize(toolBar->iconSize());
            action = toolBar->addWidget(button);
            action->setText(caption);
        } else {
            action = toolBar->addAction(caption);
            // run is copied because the caller's function object may be gone when the action
            // fires; row can be a reference because the table is static.
            QObject::connect(action, &QAction::triggered, toolBar, [run, &row] { run(row); });
        }
        action->setObjectName(QString::fromLatin1(row.objectName));
        if (action->icon().isNull()) {
            action->setIcon(shown);
        }
        if (row.id != Id::Range) {
            tighten(toolBar, action);
        }
    }
}

void MainCommands::tighten(QToolBar* toolBar, QAction* action) {
    // The style's button leaves a space's width on each side of the caption: sixteen tools
    // and the check box beside them would not fit the 1020 px row. The caption (or the icon,
    // when wider) and a few pixels each side are enough to keep the captions apart. The range
    // button keeps its width for the arrow of its menu.
    constexpr int kSidePadding = 2;
    QWidget* button = toolBar->widgetForAction(action);
    if (button == nullptr) {
        return;
    }
    const int caption = button->fontMetrics().horizontalAdvance(action->text());
    // A 48 px caption with 22 px icons gives 48 + 4 = 52, and a 10 px caption gives 22 + 4 = 26.
    // The width is measured once, with the font the button has now.
    const int wanted = std::max(caption, toolBar->iconSize().width()) + 2 * kSidePadding;
    button->setMaximumWidth(wanted);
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
        // exitAction() has already connected the shared action. Connecting it here too would run
        // the command once more for each menu.
        if (row.id == Id::Exit) {
            action = exitAction(window, run, row);
            menu->addAction(action);
        } else {
            action = menu->addAction(QString::fromUtf16(row.caption));
            QObject::connect(action, &QAction::triggered, menu, [run, &row] { run(row); });
        }
    }
}

// Only the first call for a window connects run; later calls return the existing action and ignore
// theirs. All callers for one window should therefore pass a run that does the same thing.
QAction* MainCommands::exitAction(QWidget* window, const std::function<void(const Row&)>& run,
                                  const Row& row) {
    // One action for every menu that shows it: two actions with one key would each make the
    // other's key ambiguous, and neither would work.
    if (auto* existing = window->findChild<ExitAction*>(QString(), Qt::FindDirectChildrenOnly)) {
        return existing;
    }
    // Being a direct child of the window is what lets the lookup above find this action next time.
    auto* action = new ExitAction(window);
    QObject::connect(action, &QAction::triggered, window, [run, &row] { run(row); });
    return action;
}

QList<QAction*> MainCommands::fillMenuBar(QMenuBar* menuBar, QMenu* rangeMenu, QWidget* window,
                                          const std::function<void(const Row&)>& run) {
    const struct {
        Menu menu;
        const char16_t* title;
        const char* objectName;
    } menus[] = {
        {Menu::Ledger, u"账本", "ledgerMenu"},
        {Menu::Records, u"记录", "recordsMenu"},
        {Menu::Reports, u"报表", "reportsMenu"},
        {Menu::Tools, u"工具", "toolsMenu"},
    };
    QList<QAction*> toolActions;
    for (const auto& each : menus) {
        QMenu* menu = menuBar->addMenu(QString::fromUtf16(each.title));
        menu->setObjectName(QString::fromLatin1(each.objectName));
        for (const Row& row : kRows) {
            // Rows that name no menu have Menu::None and match none of the four, which leaves out
            // the separators and TrayExit.
            if (row.menu != each.menu || row.caption == nullptr) {
                continue;
            }
            const QString caption = QString::fromUtf16(row.caption);
            QAction* action = nullptr;
            if (row.id == Id::Exit) {
                action = exitAction(window, run, row);
                menu->addAction(action);
            } else if (row.id == Id::Range) {
                rangeMenu->setTitle(caption);
                // addMenu() returns the submenu's own action, so this entry can be enabled and
                // disabled like the others.
                action = menu->addMenu(rangeMenu);
            } else {
                const QString key = row.key != nullptr ? QString::fromLatin1(row.key) : QString();
                // QMenu shows text after a tab in the shortcut column, so "\tDel" is displayed
                // there without registering a key.
                if (key.startsWith(u'\t')) {
                    // Shown only: the key belongs to another control.
                    action = menu->addAction(caption + key);
                } else {
                    action = menu->addAction(caption);
                    // A row without a key gives an empty sequence, which means no shortcut.
                    action->setShortcut(QKeySequence(key, QKeySequence::PortableText));
                }
                QObject::connect(action, &QAction::triggered, menu, [run, &row] { run(row); });
            }
            // Commands outside the toolbar, such as UndoChange and Exit, are not returned, so
            // disabling the returned actions leaves them and their keys alone.
            if ((row.places & ToolBar) != 0) {
                toolActions << action;
            }
        }
    }
    return toolActions;
}
