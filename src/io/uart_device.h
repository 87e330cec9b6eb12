#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

#include "io/link_line.h"

namespace tarno {

// The line a device is programmed for: always 8 data bits, no parity, 1 stop
// bit, no flow control, DTR set; RTS as asked.
struct LineSettings {
    uint32_t baud = 9600;
    bool rts = true;
};

// The device name that asks for a new pseudo-terminal instead of a device.
inline constexpr std::string_view pseudoTerminalName = "pty";

// What one look at the line status gives.
struct LineStatus {
    bool dataReady = false;         // a received byte is waiting
    bool transmitterEmpty = false;  // nothing is waiting to go out and a byte can be taken
};

class UartDevice;

// The device number of the character device at path, following links; nothing
// for a path that names no character device.
std::optional<dev_t> deviceNumberOf(const std::string& path);

// The device, or why it could not be opened ("/dev/ttyS1: No such file or directory").
struct UartOpening {
    std::unique_ptr<UartDevice> device;
    std::string error;
};

// A PC serial port reached through the operating system's serial device.
// A device's line settings as found at open are put back when it is closed.
// Every operation that meets a failing device (an adapter unplugged, the far
// end of a pseudo-terminal closed) gives false or nothing and keeps the
// system's reason in failure(); the device is then useless and stays failed.
class UartDevice : public LinkLine {
public:
    // Opens and programs the device at path; "pty" makes a new pseudo-terminal
    // whose name() is the path that other programs open. A new pseudo-terminal
    // made by opening the multiplexer (/dev/ptmx) is refused: nobody could
    // reach its other end.
    static UartOpening open(const std::string& path, const LineSettings& line);
    ~UartDevice() override;
    UartDevice(const UartDevice&) = delete;
    UartDevice& operator=(const UartDevice&) = delete;

    // The path other programs use: the device as named, or the pseudo-terminal's.
    const std::string& name() const { return name_; }
    bool pseudoTerminal() const { return slaveFd_ >= 0; }
    // The device's number (st_rdev): one device under two names has one number.
    dev_t deviceNumber() const { return deviceNumber_; }
    // Readable when a byte has come, for a caller that sleeps until one does.
    int descriptor() const { return fd_; }
    bool failed() const override { return !failure_.empty(); }
    // "name: reason" of the failure, empty while the device works.
    const std::string& failure() const override { return failure_; }

    // Programs the line again (the serial set-up changes the rate).
    bool configure(const LineSettings& line);

    // One look at the line status; nothing when the device failed.
    std::optional<LineStatus> status();
    // A waiting byte, taken; nothing when none is waiting or the device failed.
    std::optional<uint8_t> takeByte();
    // Puts a byte out at once without waiting; a byte the device cannot take
    // now is lost, as with a transmitter that was not empty. False only on failure.
    bool putByte(uint8_t byte);
    // Puts a byte out and waits until it has left the device. A device that
    // cannot take it within the given time has failed.
    bool sendByte(uint8_t byte, std::chrono::milliseconds limit) override;
    // Waits up to limit for a byte, asleep, and takes it.
    std::optional<uint8_t> waitByte(std::chrono::microseconds limit) override;
    // Throws away whatever has been received and not taken.
    void discardInput() override;

private:
    UartDevice(int fd, int slaveFd, int restoreSlot, dev_t deviceNumber, std::string name);
    bool fail(int error);
    bool fail(std::string_view why);

    int fd_;
    int slaveFd_;  // a pseudo-terminal's other end, held open so that the line stays up without a client
    int restoreSlot_;  // the settings found at open, -1 for a pseudo-terminal of our own
    dev_t deviceNumber_;
    std::string name_;
    std::string failure_;
};

}  // namespace tarno
