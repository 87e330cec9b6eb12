#pragma once
#include <cstdint>

#include "cpu/memory_access.h"
#include "cpu/running_core.h"
#include "cpu/sfr_addresses.h"
#include "cpu/state.h"

// Every operand of the simulated processor is reached through these. They are
// inline because the run loop lives on them; only the serial port and the
// hardware link are called out of line. M is the Machine itself (the shell,
// between runs), the RunningCore of a run or the ObservedCore of an observed
// step; only the last tells its observer of each access (memory_access.h),
// every such line under an if constexpr that the others compile away.

namespace tarno {

// The peripheral side of the SFR paths, kept out of line and off the common paths.
uint8_t readScon(Machine& m);
uint8_t readSbuf(Machine& m);
void writeSbuf(Machine& m, uint8_t value);
uint8_t linkRead(Machine& m, uint8_t address);
void linkWrite(Machine& m, uint8_t address, uint8_t value);

// __builtin_parity rather than std::popcount: without a POPCNT target the
// latter is a library call, while the parity of one byte is a host flag.
template <class M>
[[gnu::always_inline]] inline uint8_t parity(const M& m) { return static_cast<uint8_t>(__builtin_parity(m.cpu.a)); }

// Bits 5-3 and the user flag F1 (bit 1) come from psw, the flags from
// ArithmeticFlags, P from A. SDCC's float library keeps an operand's sign in
// F1, so it must hold what was written. The result is stored back so that psw
// is current after a read.
template <class M>
[[gnu::always_inline]] inline uint8_t composePsw(M& m) {
    const uint8_t value = static_cast<uint8_t>((m.cpu.psw & 0x3A) | (m.flags.cy ? 0x80 : 0) |
                                               (m.flags.ac ? 0x40 : 0) | (m.flags.ov ? 0x04 : 0) |
                                               parity(m));
    m.cpu.psw = value;
    return value;
}

template <class M>
[[gnu::always_inline]] inline void writePsw(M& m, uint8_t value) {
    m.flags.cy = (value & 0x80) != 0;
    m.flags.ac = (value & 0x40) != 0;
    m.flags.ov = (value & 0x04) != 0;
    m.cpu.psw = value;
}

// The access of the instruction under way, told to an observing core's observer.
template <class M>
[[gnu::always_inline]] inline void tellAccess(M& m, AccessSpace space, AccessKind kind, uint16_t address,
                                              uint8_t before, uint8_t value, uint8_t bits = 0xFF) {
    if constexpr (ObservesAccesses<M>) {
        if (m.marks.has(space, kind, address)) [[unlikely]]
            m.tell(MemoryAccess{m.instructionStart, space, kind, address, before, value, bits});
    }
}
// Whether an observing core tells such an access: what a write whose
// "before" takes work to find asks first.
template <class M>
[[gnu::always_inline]] inline bool marked(const M& m, AccessSpace space, AccessKind kind, uint16_t address) {
    if constexpr (ObservesAccesses<M>) {
        return m.marks.has(space, kind, address);
    } else {
        return false;
    }
}
template <class M>
[[gnu::always_inline]] inline void tellRead(M& m, AccessSpace space, uint16_t address, uint8_t value,
                                            uint8_t bits = 0xFF) {
    tellAccess(m, space, AccessKind::Read, address, value, value, bits);
}

// An SFR as it stands, nothing triggered: the byte before an observed write.
template <class M>
inline uint8_t sfrAsItStands(M& m, uint8_t address) {
    switch (address) {
    case sfr::ACC: return m.cpu.a;
    case sfr::B: return m.cpu.b;
    case sfr::PSW: return composePsw(m);
    case sfr::SP: return m.cpu.sp;
    case sfr::DPL: return static_cast<uint8_t>(m.cpu.dptr);
    case sfr::DPH: return static_cast<uint8_t>(m.cpu.dptr >> 8);
    default: return m.sfr.at(address);
    }
}

// The bank is looked up at every access, so a PSW write switches it at once.
template <class M>
[[gnu::always_inline]] inline uint8_t& registerCell(M& m, unsigned n) { return m.iram[(m.cpu.psw & 0x18) | (n & 7)]; }
template <class M>
[[gnu::always_inline]] inline uint8_t readRegister(M& m, unsigned n) {
    if constexpr (ObservesAccesses<M>) {
        tellRead(m, AccessSpace::Internal, (m.cpu.psw & 0x18) | (n & 7), registerCell(m, n));
    }
    return registerCell(m, n);
}
template <class M>
[[gnu::always_inline]] inline void writeRegister(M& m, unsigned n, uint8_t value) {
    if constexpr (ObservesAccesses<M>) {
        tellAccess(m, AccessSpace::Internal, AccessKind::Write, (m.cpu.psw & 0x18) | (n & 7), registerCell(m, n),
                   value);
    }
    registerCell(m, n) = value;
}

// [R0] and [R1] reach all 256 bytes of internal RAM, never an SFR.
template <class M>
[[gnu::always_inline]] inline uint8_t& indirectCell(M& m, unsigned i) { return m.iram[registerCell(m, i & 1)]; }
// Observed, the pointer's own read (of R0 or R1) is told before the byte it points at.
template <class M>
[[gnu::always_inline]] inline uint8_t readIndirect(M& m, unsigned i) {
    if constexpr (ObservesAccesses<M>) {
        const uint8_t address = readRegister(m, i & 1);
        tellRead(m, AccessSpace::Internal, address, m.iram[address]);
        return m.iram[address];
    }
    return indirectCell(m, i);
}
template <class M>
[[gnu::always_inline]] inline void writeIndirect(M& m, unsigned i, uint8_t value) {
    if constexpr (ObservesAccesses<M>) {
        const uint8_t address = readRegister(m, i & 1);
        tellAccess(m, AccessSpace::Internal, AccessKind::Write, address, m.iram[address], value);
        m.iram[address] = value;
        return;
    }
    indirectCell(m, i) = value;
}

// DPL, DPH and B, the SFRs compiled code addresses most, are tested before
// the switch, which would otherwise send them through a compare chain and a
// second jump table.
template <class M>
[[gnu::always_inline]] inline uint8_t readSfr(M& m, uint8_t address) {
    if constexpr (ObservesAccesses<M>) {
        const uint8_t value = readSfr(plainCore(m), address);
        tellRead(m, AccessSpace::Sfr, address, value);
        return value;
    }
    if (address == sfr::DPL) return static_cast<uint8_t>(m.cpu.dptr);
    if (address == sfr::DPH) return static_cast<uint8_t>(m.cpu.dptr >> 8);
    if (address == sfr::B) return m.cpu.b;
    switch (address) {
    case sfr::ACC: return m.cpu.a;
    case sfr::PSW: return composePsw(m);
    case sfr::SP: return m.cpu.sp;
    case sfr::SCON: return readScon(callOut(m).machine);
    case sfr::SBUF: return readSbuf(callOut(m).machine);
    default: return m.hardwareEmulation ? linkRead(callOut(m).machine, address) : m.sfr.at(address);
    }
}

template <class M>
[[gnu::always_inline]] inline void writeSfr(M& m, uint8_t address, uint8_t value) {
    if constexpr (ObservesAccesses<M>) {
        if (marked(m, AccessSpace::Sfr, AccessKind::Write, address)) [[unlikely]]
            tellAccess(m, AccessSpace::Sfr, AccessKind::Write, address, sfrAsItStands(m, address), value);
    }
    if (address == sfr::DPL) {
        m.cpu.dptr = static_cast<uint16_t>((m.cpu.dptr & 0xFF00) | value);
        return;
    }
    if (address == sfr::DPH) {
        m.cpu.dptr = static_cast<uint16_t>((m.cpu.dptr & 0x00FF) | (value << 8));
        return;
    }
    if (address == sfr::B) {
        m.cpu.b = value;
        return;
    }
    switch (address) {
    case sfr::ACC: m.cpu.a = value; return;
    case sfr::PSW: writePsw(m, value); return;
    case sfr::SP: m.cpu.sp = value; return;
    case sfr::SCON: m.sfr.at(sfr::SCON) = value; return;
    case sfr::SBUF: writeSbuf(callOut(m).machine, value); return;
    default:
        // The local copy is kept even when forwarding: a later bit write sends it.
        m.sfr.at(address) = value;
        if (m.hardwareEmulation) {
            linkWrite(callOut(m).machine, address, value);
        }
        return;
    }
}

template <class M>
[[gnu::always_inline]] inline uint8_t readDirect(M& m, uint8_t address) {
    if (address < 0x80) [[likely]] {
        if constexpr (ObservesAccesses<M>) tellRead(m, AccessSpace::Internal, address, m.iram[address]);
        return m.iram[address];
    }
    return readSfr(m, address);
}

template <class M>
[[gnu::always_inline]] inline void writeDirect(M& m, uint8_t address, uint8_t value) {
    if (address < 0x80) [[likely]] {
        if constexpr (ObservesAccesses<M>) {
            tellAccess(m, AccessSpace::Internal, AccessKind::Write, address, m.iram[address], value);
        }
        m.iram[address] = value;
        return;
    }
    writeSfr(m, address, value);
}

// The byte that holds a bit: 20-2F below bit 80, its SFR from there on.
constexpr uint8_t bitByteAddress(uint8_t bit) {
    return bit < 0x80 ? static_cast<uint8_t>(0x20 + (bit >> 3)) : static_cast<uint8_t>(bit & 0xF8);
}

// A bit's place in its byte.
constexpr uint8_t bitMask(uint8_t bit) { return static_cast<uint8_t>(1u << (bit & 7)); }

inline uint8_t withBit(uint8_t byte, unsigned position, bool value) {
    const auto mask = static_cast<uint8_t>(1u << position);
    return value ? static_cast<uint8_t>(byte | mask) : static_cast<uint8_t>(byte & ~mask);
}

// Only the SFRs at multiples of 8 have bits, and among those only ACC, B, PSW
// and SCON are served by the core, so a bit read is a byte read of its SFR.
template <class M>
[[gnu::always_inline]] inline bool readBit(M& m, uint8_t bit) {
    if constexpr (ObservesAccesses<M>) {
        // The byte is read, then the bit taken from it.
        const uint8_t address = bitByteAddress(bit);
        const bool internal = bit < 0x80;
        const uint8_t byte = internal ? m.iram[address] : readSfr(plainCore(m), address);
        tellRead(m, internal ? AccessSpace::Internal : AccessSpace::Sfr, address, byte, bitMask(bit));
        const bool value = (byte >> (bit & 7)) & 1;
        tellRead(m, AccessSpace::Bit, bit, value ? 1 : 0);
        return value;
    }
    if (bit < 0x80) [[likely]] {
        return (m.iram[0x20 + (bit >> 3)] >> (bit & 7)) & 1;
    }
    return (readSfr(m, bit & 0xF8) >> (bit & 7)) & 1;
}

// Observed, a bit write is told as a write of its byte (the other seven bits
// as they were), then of the bit.
template <class M>
[[gnu::always_inline]] inline void writeBit(M& m, uint8_t bit, bool value) {
    if constexpr (ObservesAccesses<M>) {
        const uint8_t address = bitByteAddress(bit);
        const bool internal = bit < 0x80;
        const AccessSpace holder = internal ? AccessSpace::Internal : AccessSpace::Sfr;
        if (marked(m, holder, AccessKind::Write, address) || marked(m, AccessSpace::Bit, AccessKind::Write, bit))
            [[unlikely]] {
            const uint8_t before = internal ? m.iram[address] : sfrAsItStands(m, address);
            const uint8_t after = withBit(before, bit & 7, value);
            tellAccess(m, holder, AccessKind::Write, address, before, after, bitMask(bit));
            tellAccess(m, AccessSpace::Bit, AccessKind::Write, bit, (before >> (bit & 7)) & 1, value ? 1 : 0);
        }
        writeBit(plainCore(m), bit, value);
        return;
    }
    const unsigned position = bit & 7;
    if (bit < 0x80) [[likely]] {
        uint8_t& cell = m.iram[0x20 + (bit >> 3)];
        cell = withBit(cell, position, value);
        return;
    }
    const auto address = static_cast<uint8_t>(bit & 0xF8);
    switch (address) {
    case sfr::ACC: m.cpu.a = withBit(m.cpu.a, position, value); return;
    case sfr::B: m.cpu.b = withBit(m.cpu.b, position, value); return;
    case sfr::PSW:
        // P follows A, so its bit has no lasting effect; F1 (bit 1) is kept like F0.
        m.cpu.psw = withBit(m.cpu.psw, position, value);
        if (position == 7) m.flags.cy = value;
        if (position == 6) m.flags.ac = value;
        if (position == 2) m.flags.ov = value;
        return;
    case sfr::SCON: m.sfr.at(sfr::SCON) = withBit(m.sfr.at(sfr::SCON), position, value); return;
    default: {
        // The other seven bits come from the local copy, never from the target.
        uint8_t& cell = m.sfr.at(address);
        cell = withBit(cell, position, value);
        if (m.hardwareEmulation) {
            linkWrite(callOut(m).machine, address, cell);
        }
        return;
    }
    }
}

template <class M>
[[gnu::always_inline]] inline void setBit(M& m, uint8_t bit) { writeBit(m, bit, true); }

// The stack grows upwards through all 256 bytes of internal RAM and wraps;
// sp addresses the last byte pushed.
template <class M>
[[gnu::always_inline]] inline void pushByte(M& m, uint8_t value) {
    ++m.cpu.sp;
    if constexpr (ObservesAccesses<M>) {
        tellAccess(m, AccessSpace::Internal, AccessKind::Write, m.cpu.sp, m.iram[m.cpu.sp], value);
    }
    m.iram[m.cpu.sp] = value;
}

template <class M>
[[gnu::always_inline]] inline uint8_t popByte(M& m) {
    const uint8_t value = m.iram[m.cpu.sp];
    if constexpr (ObservesAccesses<M>) tellRead(m, AccessSpace::Internal, m.cpu.sp, value);
    --m.cpu.sp;
    return value;
}

// A return address lies low byte first, at the lower address.
template <class M>
[[gnu::always_inline]] inline void pushWord(M& m, uint16_t value) {
    pushByte(m, static_cast<uint8_t>(value));
    pushByte(m, static_cast<uint8_t>(value >> 8));
}

template <class M>
[[gnu::always_inline]] inline uint16_t popWord(M& m) {
    const uint8_t high = popByte(m);
    const uint8_t low = popByte(m);
    return static_cast<uint16_t>((high << 8) | low);
}

// MOVX through R0/R1 takes the high address byte from P2's local copy, even
// with hardware emulation on: the target is never asked for it.
template <class M>
[[gnu::always_inline]] inline uint16_t externalAddress(M& m, unsigned i) {
    return static_cast<uint16_t>((m.sfr.at(sfr::P2) << 8) | readRegister(m, i & 1));
}

// MOVX and MOVC. The plain cores reach the memories directly (instructions.h
// keeps their own lines for them); these are for every core.
template <class M>
[[gnu::always_inline]] inline uint8_t readExternal(M& m, uint16_t address) {
    const uint8_t value = (*m.external)[address];
    if constexpr (ObservesAccesses<M>) tellRead(m, AccessSpace::Data, address, value);
    return value;
}
template <class M>
[[gnu::always_inline]] inline void writeExternal(M& m, uint16_t address, uint8_t value) {
    if constexpr (ObservesAccesses<M>) {
        tellAccess(m, AccessSpace::Data, AccessKind::Write, address, (*m.external)[address], value);
    }
    (*m.external)[address] = value;
}
template <class M>
[[gnu::always_inline]] inline uint8_t readProgram(M& m, uint16_t address) {
    const uint8_t value = (*m.program)[address];
    if constexpr (ObservesAccesses<M>) tellRead(m, AccessSpace::Program, address, value);
    return value;
}

}  // namespace tarno
