/*
 * Owns the devices behind COM1 and COM2 and shares them between the simulated serial port and the
 * hardware link. The command-line switches are read on construction, but devices are opened only
 * from startUp, which must come before connectSerial because it supplies the machine and the port.
 * Both go through openDevice, which reuses a working device and replaces a failed one. Messages
 * pass through say, which holds, reports or drops them. When a device fails during a run, its
 * callback takes the machine back to simulation and asks the run to end.
 */
#include "shell/serial_links.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "io/line_rates.h"

namespace tarno {
namespace {

// The whole text must be a number: "9600x" stops short of the end and is refused, as are an empty
// text and a value too large for 32 bits.
std::optional<uint32_t> parseRate(std::string_view text) {
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

// On an error the result still carries the port and RTS setting, but returns before hardware
// emulation is switched on.
LinkSettingsParse linkSettings(const LinkSwitches& switches) {
    LinkSettingsParse result;
    LinkSettings& settings = result.settings;
    settings.port = switches.swapCom ? ComPort::Com1 : ComPort::Com2;
    settings.linkRts = !switches.reset;
    if (!switches.hardware) return result;

    // Only the first two characters of the switch count, so any letters may
    // follow them (/Hardware, /Hw); the rate comes after ":" or "=".
    const std::string_view argument = switches.hardwareArgument;
    const std::size_t separator = argument.find_first_of(":=");
    const std::string_view word = argument.substr(0, separator);
    // For "Hw:9600" the word is "Hw" and nothing is left to check; "Hw2:9600" fails on the "2".
    // The min keeps substr from throwing when the word has fewer than two characters.
    const bool lettersOnly = std::ranges::all_of(word.substr(std::min<std::size_t>(2, word.size())), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
    if (!lettersOnly) {
        result.error.append("\"").append(argument).append("\" is not /Hardware or /Hardware:baud: hardware emulation is off");
        return result;
    }
    if (separator != std::string_view::npos) {
        const std::string_view text = argument.substr(separator + 1);
        const auto rate = parseRate(text);
        if (!rate || !isStandardLineRate(*rate)) {
            result.error = "No link rate \"" + std::string(text) + "\" (" + lineRateList() +
                           " baud): hardware emulation is off";
            return result;
        }
        settings.baud = *rate;
    }
    settings.hardwareEmulation = true;
    return result;
}

SerialLinks::SerialLinks(const ComDevicePaths& paths, const LinkSwitches& switches) : paths_(paths) {
    LinkSettingsParse parse = tarno::linkSettings(switches);
    link_ = parse.settings;
    linkError_ = std::move(parse.error);
    // The program's serial port starts on the COM port that the link does not use.
    serial_.port = otherCom(link_.port);
}

// With neither holding on nor a receiver set, the line is dropped.
void SerialLinks::say(const std::string& line) {
    if (holding_) {
        held_.push_back(line);
    } else if (report_) {
        report_(line);
    }
}

void SerialLinks::deliverReports() {
    std::vector<std::string> lines;
    // Emptied before delivery, so a line held while a report is being handled goes to the next
    // delivery and does not disturb this loop.
    lines.swap(held_);
    for (const std::string& line : lines)
        if (report_) report_(line);
}

std::string SerialLinks::deviceName(ComPort port) const {
    const auto& device = devices_[comIndex(port)];
    return device ? device->name() : paths_.path(port);
}

std::optional<std::string> SerialLinks::portRefusal(ComPort port) const {
    if (!hardwareEmulation()) return std::nullopt;
    if (port == link_.port) return std::string(comName(port)) + " is the hardware link's port";
    // Two names for one device (a link, a second device node) would mix the
    // link's bytes with the program's: the device number tells.
    const std::string& path = paths_.path(port);
    // Both ports may carry this name, and the comparison of paths below would then take them for
    // one device.
    if (path == pseudoTerminalName) return std::nullopt;
    const std::string what = std::string(comName(port)) + " " + path + " is the hardware link's device";
    if (path == paths_.path(link_.port)) return what;
    const auto& link = devices_[comIndex(link_.port)];
    if (link && deviceNumberOf(path) == link->deviceNumber()) return what + " " + link->name();
    return std::nullopt;
}

// Returns null only after saying why, which startUp relies on. The device remains owned here.
UartDevice* SerialLinks::openDevice(ComPort port, const LineSettings& line) {
    auto& device = devices_[comIndex(port)];
    if (device && !device->failed()) {
        if (device->configure(line)) return device.get();
    } else {
        // A link that failed on this device goes with it; it has been off since.
        if (port == link_.port && !hardwareEmulation()) hardwareLink_.reset();
        // The old device is gone before its path is opened again.
        device.reset();
        UartOpening opening = UartDevice::open(paths_.path(port), line);
        device = std::move(opening.device);
        if (!device) {
            say(std::string(comName(port)) + " " + opening.error);
            return nullptr;
        }
        if (device->pseudoTerminal())
            say(std::string(comName(port)) + " is the pseudo-terminal " + device->name());
        return device.get();
    }
    // Reached when a working device would not take the new line settings; it is kept, not closed.
    say(std::string(comName(port)) + " " + device->failure());
    return nullptr;
}

std::vector<std::string> SerialLinks::startUp(Machine& machine, SerialPort& port) {
    machine_ = &machine;
    port_ = &port;
    port.physical.failed = [this](const std::string& why) { serialFailed(why); };

    std::vector<std::string> lines;
    // While starting up, messages are collected for the caller: the receiver is swapped for one
    // that fills lines, and holding is turned off or they would land in held_. Both are restored
    // before returning, since the temporary receiver refers to a local.
    Report later = std::move(report_);
    const bool holding = std::exchange(holding_, false);
    report_ = [&lines](const std::string& line) { lines.push_back(line); };

    // A pseudo-terminal is made at once, so that its name can be given to
    // the program that is to use it before anything runs.
    for (const ComPort com : {ComPort::Com1, ComPort::Com2}) {
        const bool forLink = com == link_.port && link_.hardwareEmulation;
        if (paths_.path(com) == pseudoTerminalName && !forLink) openDevice(com, LineSettings{serial_.baud, true});
    }
    if (!linkError_.empty()) say(linkError_);
    if (link_.hardwareEmulation) {
        if (UartDevice* device = openDevice(link_.port, LineSettings{link_.baud, link_.linkRts})) {
            hardwareLink_.emplace(*device);
            hardwareLink_->failed = [this](const std::string& why) { linkFailed(why); };
            machine.link = &*hardwareLink_;
            machine.hardwareEmulation = true;
        } else {
            // openDevice has just added its reason as the last line, so this completes that
            // sentence.
            lines.back() += ": hardware emulation is off";
        }
    }
    report_ = std::move(later);
    holding_ = holding;
    return lines;
}

bool SerialLinks::connectSerial(const SerialSetup& setup) {
    if (port_ == nullptr) return false;
    const auto release = [this](ComPort com) {
        // A pseudo-terminal stays for the session, so that its name holds.
        auto& device = devices_[comIndex(com)];
        // The hardware link's device is also kept while emulation is on, as the link still uses
        // it.
        if (device && !device->pseudoTerminal() && !(hardwareEmulation() && com == link_.port)) device.reset();
    };
    const SerialSetup previous = serial_;
    if (!setup.physical) {
        port_->physicalSerial = false;
        // Disconnected before the release below, which may destroy the device the port was using.
        port_->physical.connect(nullptr);
        if (previous.physical) release(previous.port);
        serial_ = setup;
        return true;
    }
    // A refusal here leaves the present connection as it was.
    if (const auto refusal = portRefusal(setup.port)) {
        say(*refusal);
        return false;
    }
    // Moving to another port gives up the old one first, so if the new device cannot be opened the
    // serial port ends up simulated, not back on the old port.
    if (previous.physical && previous.port != setup.port) {
        port_->physicalSerial = false;
        port_->physical.connect(nullptr);
        release(previous.port);
        serial_.physical = false;
    }
    UartDevice* device = openDevice(setup.port, LineSettings{setup.baud, true});
    if (device == nullptr) {
        port_->physicalSerial = false;
        port_->physical.connect(nullptr);
        serial_.physical = false;
        return false;
    }
    port_->physical.connect(device);
    port_->physicalSerial = true;
    // Stored only on success; after a failed opening serial_ keeps its earlier port and rate, with
    // physical cleared.
    serial_ = setup;
    return true;
}

void SerialLinks::serialFailed(const std::string& why) {
    // The device stays until the next set-up: this is called from inside it.
    port_->physicalSerial = false;
    // Only this flag is cleared: serial_.port still names the failed port for the message below.
    serial_.physical = false;
    ++failures_;
    say(std::string(comName(serial_.port)) + " " + why + ": the serial port is simulated again");
    requestRunEnd(*machine_);
}

void SerialLinks::linkFailed(const std::string& why) {
    // The link itself stays until nothing can be inside it: this is called from there.
    machine_->hardwareEmulation = false;
    machine_->link = nullptr;
    ++failures_;
    say(std::string(comName(link_.port)) + " " + why + ": hardware emulation is off");
    requestRunEnd(*machine_);
}

}  // namespace tarno
