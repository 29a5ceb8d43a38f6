/*
 * Each function builds a QIcon anew at every call, from an XPM picture compiled into the program's
 * Qt resources.
 */
#include "icons.h"

namespace qs::icons {

QIcon program() { return QIcon(QStringLiteral(":/icons/quillstream.xpm")); }
QIcon move_up() { return QIcon(QStringLiteral(":/icons/move-up.xpm")); }
QIcon move_down() { return QIcon(QStringLiteral(":/icons/move-down.xpm")); }
QIcon folder() { return QIcon(QStringLiteral(":/icons/folder.xpm")); }
QIcon file() { return QIcon(QStringLiteral(":/icons/file.xpm")); }
QIcon plugin() { return QIcon(QStringLiteral(":/icons/plugin.xpm")); }

}  // namespace qs::icons
