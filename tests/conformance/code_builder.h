#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tarno::conformance {

// Assembles 8051 machine code with forward and backward labels. Jump fields
// are filled in by finish(), which reports any that cannot reach.
class CodeBuilder {
public:
    struct Label {
        std::size_t id;
    };

    explicit CodeBuilder(uint16_t origin) : origin_(origin) {}

    uint16_t origin() const { return origin_; }
    uint16_t here() const { return static_cast<uint16_t>(origin_ + bytes_.size()); }
    std::size_t size() const { return bytes_.size(); }

    void byte(uint8_t b) { bytes_.push_back(b); }
    Label newLabel();
    void bind(Label label);

    // The rel byte of a jump: always the instruction's last byte, so the
    // offset counts from the byte after it.
    void rel(Label target);
    // An AJMP or ACALL (base 0x01 or 0x11) to target, which must lie in the
    // 2 KB page of the following instruction.
    void absolute11(uint8_t base, Label target);
    void address16(Label target);  // high byte, then low
    void lowByte(Label target);
    void highByte(Label target);

    bool finish(std::string& error);
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    enum class Kind { Rel, Absolute11, Address16, Low, High };
    struct Fixup {
        Kind kind;
        std::size_t at;
        std::size_t label;
    };
    static constexpr std::size_t unbound = static_cast<std::size_t>(-1);

    uint16_t origin_;
    std::vector<uint8_t> bytes_;
    std::vector<std::size_t> labels_;  // offset from origin, or unbound
    std::vector<Fixup> fixups_;
};

}  // namespace tarno::conformance
