/*
 * Changes one CPU register from the keyboard. registerChoice maps the first key to a table entry,
 * and setRegister stores the value typed after it. The machine is written only when both prompts
 * have been answered.
 */
#include "views/change_register.h"

#include <algorithm>

#include "console/format.h"
#include "console/prompts.h"
#include "views/code_window.h"

namespace tarno {

std::optional<RegisterChoice> registerChoice(KeyCode key) {
    const KeyCode upper = upperCaseKey(key);
    // The table holds upper-case letters only, so `d` finds DPTR through its raised form.
    const auto found = std::ranges::find(registerChoices, upper, [](const RegisterChoice& c) { return KeyCode{c.key}; });
    if (found == registerChoices.end()) return std::nullopt;
    return *found;
}

void setRegister(Machine& m, ChangeableRegister reg, uint16_t value) {
    const auto low = static_cast<uint8_t>(value);
    CpuState& cpu = m.cpu;
    switch (reg) {
    case ChangeableRegister::A: cpu.a = low; return;
    case ChangeableRegister::B: cpu.b = low; return;
    case ChangeableRegister::Dptr: cpu.dptr = value; return;
    case ChangeableRegister::Sp: cpu.sp = low; return;
    // Between runs PSW holds the flags itself; the next run takes them from it.
    case ChangeableRegister::Psw: cpu.psw = low; return;
    case ChangeableRegister::Pc: cpu.pc = value; return;
    default: {
        // R0 to R7 are consecutive in the enum, so the difference is the register's number. PSW
        // bits 3 and 4 select the bank and, masked in place, already equal eight times its number:
        // with PSW 10, R3 is at internal address 13 (both hexadecimal).
        const unsigned n = static_cast<unsigned>(reg) - static_cast<unsigned>(ChangeableRegister::R0);
        m.iram[(cpu.psw & 0x18u) + n] = low;
        return;
    }
    }
}

void changeRegister(ViewContext& view) {
    Console& console = view.console;
    const WindowHandle window = console.openWindow(30, 10, 20, 3, promptStyle);
    console.putString("Change register? ");
    std::optional<RegisterChoice> choice;
    while (!choice) {
        const KeyCode key = waitKey(console);
        if (const auto action = boundAction(changeCommandKeys, key)) {
            if (*action == ChangeAction::Abort) {
                console.closeWindow(window);
                return;
            }
            showHelp(console, HelpPageId::ChangeCommands);
            continue;
        }
        choice = registerChoice(key);  // keys that name no register are ignored
    }
    console.closeWindow(window);

    uint16_t value = 0;  // the prompt never shows it and stores only digits typed
    // Enter alone ends here as Esc does, so an empty entry never stores the initial zero.
    if (enterNumber(console, format("New value for %s? ", choice->name), 16, value) != numberAccepted) return;
    setRegister(view.machine, choice->reg, value);
    if (choice->reg == ChangeableRegister::Pc) followPc(view);
}

}  // namespace tarno
