// Prints the opcode table, one opcode a line, for the scripts that need its
// facts (the pair chooser among them), so that they never decode opcodes or
// read mnemonics of their own:
//   opcode length cycles kind unconditional-jump falls-through
//   transfers-control writes-code-when-overlapped begins-pair pattern
// with the yes/no columns as 1 or 0 and the pattern last (it holds a space).
#include <cstdio>

#include "cpu/opcode_table.h"

namespace {

const char* kindName(tarno::OpcodeKind kind) {
    using tarno::OpcodeKind;
    switch (kind) {
        case OpcodeKind::Plain: return "plain";
        case OpcodeKind::Jump: return "jump";
        case OpcodeKind::ConditionalJump: return "conditional-jump";
        case OpcodeKind::Call: return "call";
        case OpcodeKind::Return: return "return";
        case OpcodeKind::Undefined: return "undefined";
    }
    return "unknown";
}

}  // namespace

int main() {
    for (unsigned opcode = 0; opcode < 256; ++opcode) {
        const auto code = static_cast<uint8_t>(opcode);
        const tarno::OpcodeFacts& facts = tarno::opcodeFacts(code);
        std::printf("%02X %u %u %s %d %d %d %d %d %.*s\n", opcode, facts.length, facts.cycles, kindName(facts.kind),
                    facts.unconditionalJump, facts.fallsThrough, facts.transfersControl,
                    facts.writesCodeWhenOverlapped, tarno::beginsPair(code), static_cast<int>(facts.pattern.size()),
                    facts.pattern.data());
    }
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
