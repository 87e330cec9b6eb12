#pragma once
#include <string>
#include <vector>

#include "shell/command_table.h"
#include "shell/serial_links.h"
#include "shell/session.h"

namespace tarno {

// The items of the serial set-up's first menu: the screen and keyboard, then
// COM1 and COM2 with their devices.
std::vector<std::string> serialModeItems(const SerialLinks& links);

// The line that tells where the serial port now is.
std::string serialSetupLine(const SerialLinks& links);

// F3: the simulated serial port on the screen and keyboard, or on COM1 or
// COM2 at a standard rate from 300 to 115200 baud. Esc in either menu
// changes nothing.
CommandFinish setupSerialPort(Session& session);

}  // namespace tarno
