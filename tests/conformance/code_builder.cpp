/*
 * Collects code byte by byte, with placeholders where a label's address is needed and a fixup
 * noted for each such spot. A label is an index into labels_, so jumps can name it before bind()
 * gives it an offset. finish() patches the bytes in place, so it belongs after the last bind(),
 * and bytes() is complete only once it has returned true.
 */
#include "code_builder.h"

namespace tarno::conformance {

CodeBuilder::Label CodeBuilder::newLabel() {
    labels_.push_back(unbound);
    return Label{labels_.size() - 1};
}

void CodeBuilder::bind(Label label) { labels_[label.id] = bytes_.size(); }

void CodeBuilder::rel(Label target) {
    fixups_.push_back({Kind::Rel, bytes_.size(), target.id});
    byte(0);
}

void CodeBuilder::absolute11(uint8_t base, Label target) {
    fixups_.push_back({Kind::Absolute11, bytes_.size(), target.id});
    byte(base);
    byte(0);
}

void CodeBuilder::address16(Label target) {
    fixups_.push_back({Kind::Address16, bytes_.size(), target.id});
    byte(0);
    byte(0);
}

void CodeBuilder::lowByte(Label target) {
    fixups_.push_back({Kind::Low, bytes_.size(), target.id});
    byte(0);
}

void CodeBuilder::highByte(Label target) {
    fixups_.push_back({Kind::High, bytes_.size(), target.id});
    byte(0);
}

bool CodeBuilder::finish(std::string& error) {
    for (const Fixup& f : fixups_) {
        if (labels_[f.label] == unbound) {
            error = "unbound label";
            return false;
        }
        const uint16_t target = static_cast<uint16_t>(origin_ + labels_[f.label]);
        const uint16_t at = static_cast<uint16_t>(origin_ + f.at);
        switch (f.kind) {
        case Kind::Rel: {
            // A jump at 0100 to itself has its rel byte at 0101, so the offset is 0100 - 0102 =
            // -2, stored as FE.
            const int offset = static_cast<int>(target) - static_cast<int>(static_cast<uint16_t>(at + 1));
            if (offset < -128 || offset > 127) {
                error = "relative jump out of reach";
                return false;
            }
            bytes_[f.at] = static_cast<uint8_t>(offset);
            break;
        }
        case Kind::Absolute11: {
            const uint16_t following = static_cast<uint16_t>(at + 2);
            // An AJMP at 07FE is followed by 0800, so it reaches 0800 to 0FFF and not its own
            // page.
            if ((following & 0xF800) != (target & 0xF800)) {
                error = "absolute jump outside its page";
                return false;
            }
            // Address bits 10 to 8 go into opcode bits 7 to 5: target 0345 with base 01 gives the
            // bytes 61 45.
            bytes_[f.at] = static_cast<uint8_t>(bytes_[f.at] | ((target >> 3) & 0xE0));
            bytes_[f.at + 1] = static_cast<uint8_t>(target & 0xFF);
            break;
        }
        case Kind::Address16:
            bytes_[f.at] = static_cast<uint8_t>(target >> 8);
            bytes_[f.at + 1] = static_cast<uint8_t>(target & 0xFF);
            break;
        case Kind::Low: bytes_[f.at] = static_cast<uint8_t>(target & 0xFF); break;
        case Kind::High: bytes_[f.at] = static_cast<uint8_t>(target >> 8); break;
        }
    }
    return true;
}

}  // namespace tarno::conformance
