#pragma once
#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "console/help_pages.h"

namespace tarno {

// Fixed styles, the same on every display.
inline constexpr WindowStyle promptStyle = 0xF070;  // number prompts, yes/no, the L prompt, run menu
inline constexpr WindowStyle helpStyle = 0xB070;    // help pages

// What enterNumber gives besides the Enter and Esc key codes: digits were
// typed and confirmed, and the caller's value holds them.
inline constexpr int numberAccepted = 0;

// Whole 55 ms clock ticks that pause(ms) waits: (ms + 27) / 55.
constexpr int pauseTicks(int ms) { return ms < 0 ? 0 : (ms + 27) / 55; }
inline constexpr int clockTickMs = 55;

// Sleeps for pauseTicks(ms) clock ticks.
void pause(int ms);

// Shows the cursor at the active window's output position (in whatever shape
// the caller left it) and waits for a key.
KeyCode waitKey(Console& console);

// Asks for a number in base 10 (5 digits) or 16 (4 digits) in a box on row
// 10; a digit that would take the number past 65535 is not taken. Gives numberAccepted after storing into value, or key::Enter (Enter
// before any digit) or key::Esc, leaving value untouched.
int enterNumber(Console& console, std::string_view prompt, int base, uint16_t& value);

// "question ? Y": Y or Enter answer yes, N or Esc no.
bool confirm(Console& console, std::string_view question);

// Shows a help page until Esc.
void showHelp(Console& console, const HelpPage& page);
inline void showHelp(Console& console, HelpPageId id) { showHelp(console, helpPage(id)); }

// Writes " text " into the top border of the active window in black on light
// grey. The output position is left on the first interior row, after the
// title's width, so callers set it before writing.
void drawWindowTitle(Console& console, std::string_view text);

}  // namespace tarno
