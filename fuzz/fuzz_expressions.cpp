// Arbitrary text as an expression, over arbitrary symbols and memory: the
// text before the first NUL is the expression, the rest a .cdb (a small
// program's when the rest does not read as one) and the bytes of internal
// RAM. Whatever they hold, E's line must come back, not empty and bounded,
// without a crash, a hang or a recursion without end.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cpu/state.h"
#include "debugger/examine.h"
#include "symbols/symbol_parsers.h"

namespace {

constexpr std::string_view program =
    "M:m\n"
    "F:G$main$0_0$0({2}DF,SV:S),C,0,0,0,0,0\n"
    "T:Fm$point[({0}S:S$x$0_0$0({2}SI:S),Z,0,0)({2}S:S$y$0_0$0({1}SC:U),Z,0,0)"
    "({3}S:S$next$0_0$0({3}DG,STpoint:S),Z,0,0)({6}S:S$b$0_0$0({1}SB3$4:S),Z,0,0)]\n"
    "S:G$pt$0_0$0({7}STpoint:S),E,0,0\n"
    "S:G$table$0_0$0({8}DA4d,SI:S),F,0,0\n"
    "S:G$xp$0_0$0({2}DX,SI:S),E,0,0\n"
    "S:G$f$0_0$0({4}SF:S),E,0,0\n"
    "S:Lm.main$r$1_0$1({2}SI:S),R,0,0,[r6,r7]\n"
    "L:G$pt$0_0$0:30\n"
    "L:G$table$0_0$0:110\n"
    "L:G$xp$0_0$0:3A\n"
    "L:G$f$0_0$0:40\n"
    "L:G$main$0$0:10\n"
    "L:XG$main$0$0:40\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t end = input.find('\0');
    const std::string_view expression = input.substr(0, end);
    const std::string_view rest = end == std::string_view::npos ? std::string_view{} : input.substr(end + 1);
    tarno::SymbolParse parse = tarno::parseCdb(rest);
    if (!parse.symbols) parse = tarno::parseCdb(program);
    if (!parse.symbols) __builtin_trap();
    static tarno::Machine m;
    for (std::size_t i = 0; i < m.iram.size(); ++i)
        m.iram[i] = i < rest.size() ? static_cast<uint8_t>(rest[rest.size() - 1 - i]) : static_cast<uint8_t>(i * 7);
    m.cpu.pc = 0x20;
    m.cpu.psw = m.iram[0xD0 & 0xFF];
    const std::string shown = tarno::examineText(m, *parse.symbols, expression);
    if (shown.empty() || shown.size() > (std::size_t{1} << 21) + expression.size()) __builtin_trap();
    return 0;
}
