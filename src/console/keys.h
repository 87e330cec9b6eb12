#pragma once
#include <cstdint>

namespace tarno {

// A key: its character code (1-0x7F ASCII, 0x80-0xFF a CP437 character such
// as ü), 0 for none, or a named key, negative as a signed character (0x80 Up
// is -128).
using KeyCode = int;

namespace key {
inline constexpr KeyCode None = 0;
inline constexpr KeyCode Enter = 0x0A;
inline constexpr KeyCode Esc = 0x1B;
constexpr KeyCode named(uint8_t code) { return static_cast<int8_t>(code); }
inline constexpr KeyCode Up = named(0x80);
inline constexpr KeyCode Down = named(0x81);
inline constexpr KeyCode Left = named(0x82);
inline constexpr KeyCode Right = named(0x83);
inline constexpr KeyCode PgUp = named(0x84);
inline constexpr KeyCode PgDn = named(0x85);
inline constexpr KeyCode Home = named(0x86);
inline constexpr KeyCode End = named(0x87);
inline constexpr KeyCode KeypadPlus = named(0x88);
inline constexpr KeyCode KeypadMinus = named(0x89);
inline constexpr KeyCode Ins = named(0x8A);
inline constexpr KeyCode Del = named(0x8B);
inline constexpr KeyCode Backspace = named(0x8C);
inline constexpr KeyCode F1 = named(0x8D);
inline constexpr KeyCode F2 = named(0x8E);
inline constexpr KeyCode F3 = named(0x8F);
inline constexpr KeyCode F4 = named(0x90);
inline constexpr KeyCode F5 = named(0x91);
inline constexpr KeyCode F6 = named(0x92);
inline constexpr KeyCode F7 = named(0x93);
inline constexpr KeyCode F8 = named(0x94);
inline constexpr KeyCode F9 = named(0x95);
inline constexpr KeyCode F10 = named(0x96);
inline constexpr KeyCode CtrlPgUp = named(0x97);
inline constexpr KeyCode CtrlPgDn = named(0x98);
inline constexpr KeyCode CtrlHome = named(0x99);
inline constexpr KeyCode CtrlEnd = named(0x9A);
inline constexpr KeyCode CtrlLeft = named(0x9B);
inline constexpr KeyCode CtrlRight = named(0x9C);
constexpr KeyCode function(int n) { return named(static_cast<uint8_t>(0x8D + n - 1)); }
constexpr bool isNamed(KeyCode k) { return k < 0; }
}  // namespace key

// Letter commands and answers are case-insensitive: a-z as A-Z, every other key as it is.
constexpr KeyCode upperCaseKey(KeyCode k) { return (k >= 'a' && k <= 'z') ? k - 'a' + 'A' : k; }

}  // namespace tarno
