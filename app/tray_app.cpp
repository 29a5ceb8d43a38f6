#include "tray_app.h"

#include <clocale>

#include "display_check.h"
#include "icons.h"
#include "main_window.h"
#include "util/log.h"

namespace qs {

CTrayApp::CTrayApp(int& argc, char** argv) : argc_(argc), argv_(argv) {}

CTrayApp::~CTrayApp() { end_gui(); }

int CTrayApp::InitInstance() {
    start_gui();
    run_server();
    end_gui();
    return 0;
}

bool CTrayApp::start_gui() {
    if (!QApplication::instance()) {
        if (!display_available()) {
            note("Pas d'affichage graphique : le serveur tourne sans icône de notification ni fenêtres");
            return false;
        }
        application_ = std::make_unique<QApplication>(argc_, argv_);
        // Qt takes the user's locale; numbers the program writes keep the C form.
        std::setlocale(LC_NUMERIC, "C");
    }
    // The menu and the dialogs stay usable when every window is closed.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(icons::program());
    main_window_ = std::make_unique<CMainWnd>();
    if (!main_window_->OnCreate()) note("Pas de zone de notification sur le bureau : le serveur tourne sans icône");
    return true;
}

void CTrayApp::end_gui() {
    main_window_.reset();
    application_.reset();
}

bool CTrayApp::keep_running() {
    if (!notes_.empty() && log_is_open()) {
        for (const std::string& line : notes_) write_log(log_warning, "%s", line.c_str());
        notes_.clear();
    }
    if (main_window_) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Objects let go with deleteLater: no event loop of ours would delete them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return http_server::keep_running();
}

void CTrayApp::note(const char* line) { notes_.emplace_back(line); }

}  // namespace qs
