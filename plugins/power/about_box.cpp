/*
 * Shows the plug-in's modal information box on the desktop.
 */
#include "about_box.h"

#include <QApplication>
#include <QMessageBox>

namespace qs::power {

void show_about_box() {
    // Null both with no application and with a plain QCoreApplication.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    QMessageBox::information(nullptr, "Quillstream",
                             QString::fromUtf8("Plugin Shutdown, par l'équipe de Quillstream"));
}

}  // namespace qs::power
