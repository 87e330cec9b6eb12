#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tarno {

// The PC's two serial ports. The link uses COM2 and the serial port COM1,
// the other way round with /Swapcom.
enum class ComPort : uint8_t { Com1, Com2 };

constexpr std::string_view comName(ComPort port) { return port == ComPort::Com1 ? "COM1" : "COM2"; }
constexpr std::size_t comIndex(ComPort port) { return static_cast<std::size_t>(port); }
constexpr ComPort otherCom(ComPort port) { return port == ComPort::Com1 ? ComPort::Com2 : ComPort::Com1; }

// The device behind each port: --com1 PATH and --com2 PATH, "pty" for a new
// pseudo-terminal.
struct ComDevicePaths {
    std::array<std::string, 2> paths{"/dev/ttyS0", "/dev/ttyS1"};
    std::array<bool, 2> given{false, false};
    const std::string& path(ComPort port) const { return paths[comIndex(port)]; }
};

enum class ComOptionTake { NotComOption, Taken, MissingPath };

// Takes --com1 PATH, --com2 PATH, --com1=PATH or --com2=PATH at args[i],
// moving i onto the last argument used.
ComOptionTake takeComOption(std::span<const std::string_view> args, std::size_t& i, ComDevicePaths& paths);

}  // namespace tarno
