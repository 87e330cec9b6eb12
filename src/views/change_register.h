#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "console/key_bindings.h"
#include "console/keys.h"
#include "cpu/state.h"
#include "views/view_context.h"

namespace tarno {

// The registers that C can change. Rn is the register of the bank selected
// at the moment of the change.
enum class ChangeableRegister : uint8_t { R0, R1, R2, R3, R4, R5, R6, R7, A, B, Dptr, Sp, Psw, Pc };

struct RegisterChoice {
    char key;               // upper case
    std::string_view name;  // as the value prompt names it
    ChangeableRegister reg;
};

// The keys in this order spell "01234567ABDSWP".
inline constexpr std::array<RegisterChoice, 14> registerChoices{{
    {'0', "R0", ChangeableRegister::R0},  {'1', "R1", ChangeableRegister::R1},
    {'2', "R2", ChangeableRegister::R2},  {'3', "R3", ChangeableRegister::R3},
    {'4', "R4", ChangeableRegister::R4},  {'5', "R5", ChangeableRegister::R5},
    {'6', "R6", ChangeableRegister::R6},  {'7', "R7", ChangeableRegister::R7},
    {'A', "A", ChangeableRegister::A},    {'B', "B", ChangeableRegister::B},
    {'D', "DPTR", ChangeableRegister::Dptr}, {'S', "SP", ChangeableRegister::Sp},
    {'W', "PSW", ChangeableRegister::Psw}, {'P', "PC", ChangeableRegister::Pc},
}};

// The keys of the first prompt that name no register.
enum class ChangeAction : uint8_t { Abort, ShowHelp };
inline constexpr std::array<KeyBinding<ChangeAction>, 2> changeCommandKeys{{
    {key::Esc, ChangeAction::Abort},
    {key::F1, ChangeAction::ShowHelp},
}};

// The choice a key names, letters in either case; nothing for other keys.
std::optional<RegisterChoice> registerChoice(KeyCode key);

// Stores a value typed for the register: DPTR and PC take all 16 bits, the
// others its low 8 bits, without complaint.
void setRegister(Machine& m, ChangeableRegister reg, uint16_t value);

// C: "Change register? " until a key names a register, then "New value for
// %s? "; Esc at either prompt changes nothing. A new PC is brought into view.
void changeRegister(ViewContext& view);

}  // namespace tarno
