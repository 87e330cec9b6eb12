#pragma once
#include <cstdint>
#include <span>

#include "console/keys.h"

namespace tarno {

struct Session;

// What the command loop does after a command: the windows it redraws, as
// bits, or the end of the program.
enum class CommandFinish : uint8_t {
    Direct = 0x00,  // the windows stay as the command left them
    Code = 0x01,
    Registers = 0x02,
    Memory = 0x04,
    Refresh = Registers | Memory,
    Terminate = 0x80,
};

constexpr CommandFinish operator|(CommandFinish a, CommandFinish b) {
    return static_cast<CommandFinish>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr bool includes(CommandFinish finish, CommandFinish part) {
    return (static_cast<uint8_t>(finish) & static_cast<uint8_t>(part)) != 0;
}

using CommandHandler = CommandFinish (*)(Session&);

struct CommandBinding {
    KeyCode key;  // letters in upper case
    CommandHandler handler;
};

// The command of a key that is bound but not built yet, and of every key that
// names no command: nothing but the refresh.
inline CommandFinish refreshOnly(Session&) { return CommandFinish::Refresh; }

// Every key the command loop knows, one binding each.
std::span<const CommandBinding> commandBindings();

// The handler bound to a key as read; a-z count as A-Z. Null when unbound.
CommandHandler findCommand(KeyCode key);

}  // namespace tarno
