#pragma once
// The program's own small pictures, built into it as Qt resources.
#include <QIcon>

namespace qs::icons {

QIcon program();    // tray icon and every dialog's icon
QIcon move_up();
QIcon move_down();
QIcon folder();     // the folder picker's button
QIcon file();       // the file picker's button
QIcon plugin();     // the plug-in page picker's button

}  // namespace qs::icons
