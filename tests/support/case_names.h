#pragma once
// Names for the cases of parametrised suites, so that the list of tests and a
// failure's "GetParam() =" line say which case it is in words, not in bytes or
// in the case's position in the table.
#include <gtest/gtest.h>

#include <cctype>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "console/keys.h"

namespace tarno::test {

// A description made a valid test name: letters and digits stay, every other
// run of characters becomes one underscore, none at either end. A minus sign
// before a number is spelt out, so that -1 and 1 do not make the same name.
inline std::string caseName(std::string_view description) {
    std::string name;
    bool gap = false;
    for (std::size_t i = 0; i < description.size(); ++i) {
        const auto c = static_cast<unsigned char>(description[i]);
        const bool sign = c == '-' && i + 1 < description.size() &&
                          std::isdigit(static_cast<unsigned char>(description[i + 1])) &&
                          (i == 0 || !std::isalnum(static_cast<unsigned char>(description[i - 1])));
        if (sign) {
            if (!name.empty()) name += '_';
            name += "minus";
            gap = true;
        } else if (std::isalnum(c)) {
            if (gap && !name.empty()) name += '_';
            name += static_cast<char>(c);
            gap = false;
        } else {
            gap = true;
        }
    }
    // A name of digits alone would read as the case's position in the table.
    if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos) name = "number_" + name;
    return name;
}

// The 4th argument of INSTANTIATE_TEST_SUITE_P: each case is named by what its
// PrintTo shows, so the name and the "GetParam() =" comment read the same.
struct NamedAsPrinted {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return caseName(::testing::PrintToString(info.param));
    }
};

// A key as the help pages and a user call it: "Enter", "F1", "Space", "a".
inline std::string keyName(KeyCode k) {
    struct Named {
        KeyCode key;
        std::string_view name;
    };
    static constexpr Named named[] = {
        {key::Enter, "Enter"},         {key::Esc, "Esc"},           {' ', "Space"},
        {key::Up, "Up"},               {key::Down, "Down"},         {key::Left, "Left"},
        {key::Right, "Right"},         {key::PgUp, "PgUp"},         {key::PgDn, "PgDn"},
        {key::Home, "Home"},           {key::End, "End"},           {key::KeypadPlus, "KeypadPlus"},
        {key::KeypadMinus, "KeypadMinus"}, {key::Ins, "Ins"},       {key::Del, "Del"},
        {key::Backspace, "Backspace"}, {key::CtrlPgUp, "CtrlPgUp"}, {key::CtrlPgDn, "CtrlPgDn"},
        {key::CtrlHome, "CtrlHome"},   {key::CtrlEnd, "CtrlEnd"},   {key::CtrlLeft, "CtrlLeft"},
        {key::CtrlRight, "CtrlRight"},
    };
    for (const Named& n : named)
        if (n.key == k) return std::string(n.name);
    if (k >= key::F1 && k <= key::F10) return "F" + std::to_string(k - key::F1 + 1);
    if (k > ' ' && k < 0x7F) return std::string(1, static_cast<char>(k));
    return "key " + std::to_string(k);
}

// Keys in the order typed, one name each: "1 a Enter".
inline std::string keyNames(std::span<const KeyCode> keys) {
    std::string text;
    for (KeyCode k : keys) {
        if (!text.empty()) text += ' ';
        text += keyName(k);
    }
    return text;
}

}  // namespace tarno::test
