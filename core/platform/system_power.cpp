#include "platform/system_power.h"

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>

#include <thread>

#include "platform/child_process.h"
#include "util/log.h"

namespace qs {

namespace {

constexpr const char* systemctl = "/bin/systemctl";

// Runs systemctl with one fixed word and reaps it on a thread of its own:
// "suspend" returns only once the PC has woken up again.
void start_systemctl(const char* verb) {
    pid_t pid = spawn_process(systemctl, {verb});
    if (pid == 0) {
        write_log(log_error, "Impossible de lancer %s %s", systemctl, verb);
        return;
    }
    std::thread([pid, verb] {
        // Refused without the right to power the PC off (polkit).
        int status = wait_process(pid);
        if (status != 0) write_log(log_error, "%s %s a échoué (code %d)", systemctl, verb, status);
    }).detach();
}

void switch_screen_off() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        write_log(log_warning, "Pas d'écran X : le moniteur reste allumé");
        return;
    }
    int event_base = 0, error_base = 0;
    if (DPMSQueryExtension(display, &event_base, &error_base) && DPMSCapable(display)) {
        // Forcing a level needs DPMS on.
        DPMSEnable(display);
        DPMSForceLevel(display, DPMSModeOff);
        XFlush(display);
    } else {
        write_log(log_warning, "L'écran X ne sait pas s'éteindre (DPMS)");
    }
    XCloseDisplay(display);
}

class linux_power_control : public power_control {
public:
    void start(power_action action) override {
        switch (action) {
            case power_action::power_off: start_systemctl("poweroff"); break;
            case power_action::suspend: start_systemctl("suspend"); break;
            case power_action::screen_off: switch_screen_off(); break;
        }
    }
};

}  // namespace

power_control& system_power_control() {
    static linux_power_control control;
    return control;
}

}  // namespace qs
