#pragma once

#include <QIcon>
#include <QString>

// Icons of the toolbars' buttons, by freedesktop icon name. The user's desktop icon theme is
// asked first; an icon it lacks comes from the fallback theme that the set-up installs
// (Adwaita, whose full-colour icons are PNG files and so need no SVG support), so that a bare
// machine shows the icons too. Without any desktop theme the fallback theme is the theme.
namespace ToolIcons {

// The fallback theme's name.
inline constexpr const char* kFallbackTheme = "Adwaita";

// The icon of a freedesktop name. Some names have stand-ins that older or smaller themes
// carry instead (for example "document-edit" falls back to "document-properties"); the first
// name the themes know gives the icon. A null icon when no theme has any of them.
QIcon icon(const QString& name);

}  // namespace ToolIcons
