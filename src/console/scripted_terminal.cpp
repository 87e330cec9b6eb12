#include "console/scripted_terminal.h"

#include <stdexcept>

#include "console/cp437.h"
#include "console/screen_area.h"

namespace tarno {

void ScriptedTerminal::show(const Screen& screen) {
    shown_ = screen;
    ++shows_;
}

KeyCode ScriptedTerminal::readKey(int timeoutMs) {
    if (!keys_.empty()) {
        idleReads_ = 0;
        const KeyCode k = keys_.front();
        keys_.pop_front();
        return k;
    }
    if (timeoutMs < 0 || ++idleReads_ >= idleLimit_) {
        throw std::runtime_error("scripted terminal ran out of keys");
    }
    return key::None;
}

void ScriptedTerminal::pushKeys(std::string_view text) {
    for (const char c : text) keys_.push_back(static_cast<unsigned char>(c));
}

std::string ScriptedTerminal::text(int row) const {
    std::string out;
    if (row < 0 || row >= screenRows) return out;
    for (int x = 0; x < screenColumns; ++x) out += cp437ToAscii(shown_.at(x, row).ch);
    return out;
}

uint8_t ScriptedTerminal::attr(int x, int y) const { return onScreen(x, y) ? shown_.at(x, y).attr : 0; }
uint8_t ScriptedTerminal::ch(int x, int y) const { return onScreen(x, y) ? shown_.at(x, y).ch : 0; }

std::string ScriptedTerminal::dump() const {
    std::string out;
    for (int y = 0; y < screenRows; ++y) out += text(y) + '\n';
    return out;
}

}  // namespace tarno
