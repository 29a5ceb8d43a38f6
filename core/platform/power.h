#pragma once
// Powering the PC off, putting it on standby and switching its screen off,
// behind one small interface. The process has one installed control, in a
// slot the executable owns and exports (qs_process_power_slot), so the power
// plug-in's copy of the core acts through what the program installed.
//
// Only the program's main installs the real control (platform/system_power.h,
// which no other target links); a test installs a recording one, and with
// none installed an action does nothing. So no test can power the machine off.
#include <string>

namespace qs {

enum class power_action { power_off, suspend, screen_off };

// "poweroff", "suspend", "screenoff".
const char* power_action_name(power_action action);

class power_control {
public:
    virtual ~power_control() = default;
    // Starts the action and returns without waiting for it (a standby must not
    // hold the caller until the PC wakes).
    virtual void start(power_action action) = 0;
};

// Writes the name of each action, one line each, at the end of a file,
// instead of acting.
class recording_power_control : public power_control {
public:
    explicit recording_power_control(std::string file) : file_(std::move(file)) {}
    void start(power_action action) override;

private:
    std::string file_;
};

// Makes the control the process's (null: none). The caller keeps it alive
// while it is installed.
void install_power_control(power_control* control);

// Starts the action through the process's control; false (and a log line)
// when none is installed.
bool start_power_action(power_action action);

}  // namespace qs
