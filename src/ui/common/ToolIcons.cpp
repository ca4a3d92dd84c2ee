#include "ui/common/ToolIcons.h"

#include <QStandardPaths>
#include <QStringList>

namespace {

// Names of the freedesktop icon naming standard with the names themes carry in their place
// when they lack them.
struct StandIn {
    const char* name;
    const char* alternatives[3];
};

const StandIn kStandIns[] = {
    {"document-edit", {"document-properties", "accessories-text-editor", nullptr}},
    {"document-export", {"document-save-as", nullptr, nullptr}},
    {"document-import", {"document-open", nullptr, nullptr}},
    {"view-calendar", {"x-office-calendar", "appointment-new", nullptr}},
    {"office-chart-bar", {"x-office-presentation", nullptr, nullptr}},
    {"office-chart-pie", {"x-office-drawing", nullptr, nullptr}},
    {"view-list-details", {"format-justify-fill", nullptr, nullptr}},
    {"accessories-calculator", {"x-office-spreadsheet", nullptr, nullptr}},
    {"edit-clear", {"edit-delete", nullptr, nullptr}},
    {"user-info", {"system-users", "contact-new", nullptr}},
};

void useFallbackTheme() {
    static const bool done = [] {
        QIcon::setFallbackThemeName(QString::fromLatin1(ToolIcons::kFallbackTheme));
        // Platforms without a desktop theme (offscreen, minimal) search no folders at all;
        // the system's icon folders hold the fallback theme.
        QStringList paths = QIcon::themeSearchPaths();
        for (const QString& folder :
             QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                       QStandardPaths::LocateDirectory)) {
            if (!paths.contains(folder)) {
                paths << folder;
            }
        }
        QIcon::setThemeSearchPaths(paths);
        // Without a desktop theme nothing is looked up, not even the fallback theme.
        if (QIcon::themeName().isEmpty()) {
            QIcon::setThemeName(QString::fromLatin1(ToolIcons::kFallbackTheme));
        }
        return true;
    }();
    Q_UNUSED(done);
}

QStringList candidates(const QString& name) {
    QStringList names{name};
    for (const StandIn& standIn : kStandIns) {
        if (name == QLatin1String(standIn.name)) {
            for (const char* alternative : standIn.alternatives) {
                if (alternative != nullptr) {
                    names << QString::fromLatin1(alternative);
                }
            }
        }
    }
    return names;
}

}  // namespace

namespace ToolIcons {

QIcon icon(const QString& name) {
    useFallbackTheme();
    for (const QString& candidate : candidates(name)) {
        if (QIcon::hasThemeIcon(candidate)) {
            return QIcon::fromTheme(candidate);
        }
    }
    return QIcon();
}

}  // namespace ToolIcons
