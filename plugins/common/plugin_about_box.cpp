/*
 * Shows a plug-in's name and team in a Qt information box, skipping it when no widget application
 * is running.
 */
#include "plugin_about_box.h"

#include <QApplication>
#include <QMessageBox>

namespace qs {

void show_plugin_about_box(const char* plugin_name) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    const QString text = QString::fromUtf8("Plugin %1, par l'équipe de Quillstream").arg(QString::fromUtf8(plugin_name));
    QMessageBox::information(nullptr, "Quillstream", text);
}

}  // namespace qs
