/*
 * Works out, before an instruction runs, which memory bytes it will write, leaving the machine
 * unchanged. bytesWrittenBy decodes the opcode at the pc and hands each destination to a
 * Collector, which drops SFR targets and gathers the rest. The opcode cases here have to agree
 * with those of executeInstruction.
 */
#include "cpu/byte_writes.h"

namespace tarno {
namespace {

// The cast wraps the address at 16 bits: with the pc at FFFF, offset 1 reads 0000.
uint8_t codeByte(const Machine& m, unsigned offset) { return (*m.program)[static_cast<uint16_t>(m.cpu.pc + offset)]; }
// PSW bits 3 and 4, left in place, are the bank's base address: PSW 10 and n 1 give iram[11].
uint8_t bankRegister(const Machine& m, unsigned n) { return m.iram[(m.cpu.psw & 0x18) | (n & 7)]; }

class Collector {
public:
    explicit Collector(const Machine& m) : m_(m) {}
    void internal(uint8_t address) { add(MemorySpace::Internal, address); }
    // A direct address below 80 is internal RAM; above, an SFR.
    void direct(uint8_t address) {
        if (address < 0x80) internal(address);
    }
    // Bits below 80 lie eight to a byte from address 20 up: bit 2B is in byte 25.
    void bit(uint8_t bit) {
        if (bit < 0x80) internal(static_cast<uint8_t>(0x20 + (bit >> 3)));
    }
    void external(uint16_t address) {
        add(MemorySpace::Data, address);
        if (m_.overlapped()) add(MemorySpace::Program, address);
    }
    WrittenBytes result;

private:
    // No bound is checked here. The longest lists have two entries (a call's return address, an
    // overlapped external write), so the array of three suffices.
    void add(MemorySpace space, uint16_t address) { result.writes[result.count++] = {space, address}; }
    const Machine& m_;
};

}  // namespace

bool WrittenBytes::has(MemorySpace space, uint16_t address) const {
    for (uint8_t i = 0; i < count; ++i) {
        if (writes[i].space == space && writes[i].address == address) return true;
    }
    return false;
}

WrittenBytes bytesWrittenBy(const Machine& m) {
    Collector c(m);
    const uint8_t opcode = codeByte(m, 0);
    const uint8_t low = opcode & 0x0F;
    const uint8_t high = opcode >> 4;
    const auto registerNumber = static_cast<unsigned>(opcode & 7);
    const uint8_t indirect = bankRegister(m, opcode & 1);
    // The upper three opcode bits of ACALL are part of its target, so the mask ignores them and
    // all eight forms match.
    if ((opcode & 0x1F) == 0x11 || opcode == 0x12) {  // ACALL, LCALL
        c.internal(static_cast<uint8_t>(m.cpu.sp + 1));
        c.internal(static_cast<uint8_t>(m.cpu.sp + 2));
        return c.result;
    }
    // Rn: INC, DEC, MOV Rn,#, MOV Rn,dir, XCH, DJNZ, MOV Rn,A.
    if (low >= 8) {
        switch (high) {
        case 0x0: case 0x1: case 0x7: case 0xA: case 0xC: case 0xD: case 0xF:
            c.internal(static_cast<uint8_t>((m.cpu.psw & 0x18) | registerNumber));
            return c.result;
        case 0x8: c.direct(codeByte(m, 1)); return c.result;  // MOV dir,Rn
        default: return c.result;
        }
    }
    // @Ri: INC, DEC, MOV @Ri,#, MOV @Ri,dir, XCH, XCHD, MOV @Ri,A.
    if (low == 6 || low == 7) {
        switch (high) {
        case 0x0: case 0x1: case 0x7: case 0xA: case 0xC: case 0xD: case 0xF: c.internal(indirect); return c.result;
        case 0x8: c.direct(codeByte(m, 1)); return c.result;  // MOV dir,@Ri
        default: return c.result;
        }
    }
    switch (opcode) {
    case 0x05: case 0x15: case 0x42: case 0x43: case 0x52: case 0x53: case 0x62: case 0x63:
    case 0x75: case 0xC5: case 0xD5: case 0xF5: case 0xD0:
        c.direct(codeByte(m, 1));
        break;
    case 0x85: c.direct(codeByte(m, 2)); break;  // MOV dir,dir: source first
    case 0xC0: c.internal(static_cast<uint8_t>(m.cpu.sp + 1)); break;
    case 0x92: case 0xB2: case 0xC2: case 0xD2: c.bit(codeByte(m, 1)); break;
    case 0x10: {  // JBC clears the bit only when it is set
        const uint8_t bit = codeByte(m, 1);
        if (bit < 0x80 && ((m.iram[0x20 + (bit >> 3)] >> (bit & 7)) & 1) != 0) c.bit(bit);
        break;
    }
    case 0xF0: c.external(m.cpu.dptr); break;
    case 0xF2: case 0xF3:
        // P2 supplies the high address byte: P2 12 and Ri 34 make 1234.
        c.external(static_cast<uint16_t>((m.sfr.at(sfr::P2) << 8) | indirect));
        break;
    default: break;
    }
    return c.result;
}

}  // namespace tarno
