/*
 * Passes power actions to the control stored in the program-wide slot. Both installing a control
 * and starting an action hold the slot's lock, so a control cannot be replaced or cleared while
 * its start call is running.
 */
#include "platform/power.h"

#include <pthread.h>

#include <fstream>

#include "platform/process_slots.h"
#include "util/log.h"

namespace qs {

namespace {

// Goes through the program's slot, so every module that links this code sees the same control.
qs_power_slot& process_slot() { return QS_PROGRAM_SLOT(qs_process_power_slot); }

}  // namespace

const char* power_action_name(power_action action) {
    switch (action) {
        case power_action::power_off: return "poweroff";
        case power_action::suspend: return "suspend";
        case power_action::screen_off: return "screenoff";
    }
    // Reached only by a value outside the enum; it gives "".
    return "";
}

void recording_power_control::start(power_action action) {
    // The file is opened in append mode on each call and closed again, so the lines collect across
    // calls.
    std::ofstream(file_, std::ios::app) << power_action_name(action) << '\n';
}

void install_power_control(power_control* control) {
    qs_power_slot& slot = process_slot();
    slot_lock guard(slot.lock);
    slot.control = control;
}

bool start_power_action(power_action action) {
    qs_power_slot& slot = process_slot();
    slot_lock guard(slot.lock);
    // With no control installed the action is only logged, so nothing can act on the machine.
    if (!slot.control) {
        write_log(log_warning, "Aucune commande d'alimentation : \"%s\" ignoré", power_action_name(action));
        return false;
    }
    slot.control->start(action);
    return true;
}

}  // namespace qs
