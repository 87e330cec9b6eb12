#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cpu/state.h"
#include "io/hardware_link.h"
#include "io/serial_port.h"
#include "io/uart_device.h"
#include "shell/com_options.h"
#include "shell/options.h"

namespace tarno {

inline constexpr uint32_t defaultLinkBaud = 28800;
inline constexpr uint32_t defaultSerialBaud = 9600;

// The hardware link's settings, fixed after start-up.
struct LinkSettings {
    bool hardwareEmulation = false;
    ComPort port = ComPort::Com2;
    uint32_t baud = defaultLinkBaud;
    bool linkRts = true;  // off with /Reset: DTR alone is asserted
};

// The settings, and the one line that tells why /Hardware was refused.
struct LinkSettingsParse {
    LinkSettings settings;
    std::string error;
};

// /Hardware[:baud] (or /Hardware=baud) takes one of the standard rates;
// any other rate, or a switch of another form (/H9600), leaves emulation
// off, with a message.
LinkSettingsParse linkSettings(const LinkSwitches& switches);

// What the serial set-up chose for the simulated serial port.
struct SerialSetup {
    bool physical = false;
    ComPort port = ComPort::Com1;
    uint32_t baud = defaultSerialBaud;
};

// The PC serial ports of one session: the devices behind COM1 and COM2, the
// hardware link and the physical side of the serial port. A device that
// cannot be opened, or fails later, is told in one line through the report,
// and TARNO goes on with the port simulated or emulation off.
class SerialLinks {
public:
    using Report = std::function<void(const std::string&)>;

    SerialLinks(const ComDevicePaths& paths, const LinkSwitches& switches);
    SerialLinks(const SerialLinks&) = delete;
    SerialLinks& operator=(const SerialLinks&) = delete;

    // Opens the pseudo-terminals asked for and, with /Hardware, the link's
    // device, and attaches the link to the machine. Gives the lines to show:
    // each pseudo-terminal's name, and why a device or /Hardware's rate was
    // refused.
    std::vector<std::string> startUp(Machine& machine, SerialPort& port);
    // Where the lines of later failures and refusals go.
    void setReport(Report report) { report_ = std::move(report); }
    // From now on lines wait for deliverReports, so that a failure in the
    // middle of a run never splits the lines the run writes around it.
    void holdReports() { holding_ = true; }
    void deliverReports();
    // How many times a device has failed in use since start-up.
    unsigned failures() const { return failures_; }

    // Connects the serial port as set up. False, with a report, when the
    // device cannot be used; the port then stays (or becomes) simulated.
    bool connectSerial(const SerialSetup& setup);

    const SerialSetup& serialSetup() const { return serial_; }
    const LinkSettings& linkSettings() const { return link_; }
    bool hardwareEmulation() const { return machine_ != nullptr && machine_->hardwareEmulation; }
    // The device name behind a port: the path given, or the pseudo-terminal's own.
    std::string deviceName(ComPort port) const;
    // Why the serial port cannot go to this port, if it cannot.
    std::optional<std::string> portRefusal(ComPort port) const;

private:
    UartDevice* openDevice(ComPort port, const LineSettings& line);
    void linkFailed(const std::string& why);
    void serialFailed(const std::string& why);
    void say(const std::string& line);

    ComDevicePaths paths_;
    LinkSettings link_;
    std::string linkError_;
    SerialSetup serial_;
    std::array<std::unique_ptr<UartDevice>, 2> devices_;
    std::optional<HardwareLink> hardwareLink_;
    Machine* machine_ = nullptr;
    SerialPort* port_ = nullptr;
    Report report_;
    bool holding_ = false;
    unsigned failures_ = 0;
    std::vector<std::string> held_;  // a line per failure or refusal, delivered after each command
};

}  // namespace tarno
