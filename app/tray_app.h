#pragma once
// The application: the server on the GUI thread, with the tray icon and its
// dialogs handled between accepts. Without a display it is the server alone.
#include <QApplication>
#include <memory>
#include <string>
#include <vector>

#include "program/http_server.h"

namespace qs {

class CMainWnd;

class CTrayApp : public http_server {
public:
    CTrayApp(int& argc, char** argv);
    ~CTrayApp() override;

    // The whole program, once it runs from its own folder: the tray when a
    // display answers, then the server until a quit. Returns the exit code.
    int InitInstance();

    // Between accepts: handles the window events that came in, then says
    // whether the server goes on.
    bool keep_running() override;

    // Makes the application object (unless one exists), the hidden main
    // window and its tray icon. False when there is no display to show them on.
    bool start_gui();
    void end_gui();

    CMainWnd* main_window() const { return main_window_.get(); }

private:
    // Lines for the log, written once it is open.
    void note(const char* line);

    int& argc_;
    char** argv_;
    std::unique_ptr<QApplication> application_;
    std::unique_ptr<CMainWnd> main_window_;
    std::vector<std::string> notes_;
};

}  // namespace qs
