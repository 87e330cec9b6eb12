// The operations of the 8051 instruction set. One operation serves a whole
// column of the opcode map: n = opcode & 7 picks Rn, i = opcode & 1 picks [Ri].
// Each direct operand and each bit is read at most once and written at most
// once, the read first; the serial port and the hardware link see that order.
// Every operation is forced inline: the run loop keeps the RunningCore in host
// registers only as long as no call takes its address.
//
// Not a header of its own: operations.h includes it twice, within a namespace
// that names the core Core each time (the RunningCore of the run loop and the
// single step, the ObservedCore of the observed step), so that the operations
// are written once and the run loop is compiled exactly as without the
// observed step. It has no include guard and includes nothing. The few
// operations that reach a memory other than through addressing.h's reads and
// writes take those instead when observed (if constexpr); the plain core
// keeps its own lines.

[[gnu::always_inline]] inline uint16_t fetchWord(Core& m) {
    const uint8_t high = fetchByte(m);
    const uint8_t low = fetchByte(m);
    return static_cast<uint16_t>((high << 8) | low);
}

// rel is always the last byte of its instruction, so pc already addresses the
// following instruction when the offset is added. Not taken, the byte is still consumed.
[[gnu::always_inline]] inline void jumpRelativeIf(Core& m, bool taken) {
    const auto offset = static_cast<int8_t>(fetchByte(m));
    if (taken) {
        m.cpu.pc = static_cast<uint16_t>(m.cpu.pc.address() + offset);
    }
}

// The second operand of the arithmetic and logic columns ("src"): #data (x4),
// direct (x5), [Ri] (x6, x7), Rn (x8-xF).
[[gnu::always_inline]] inline uint8_t immediateSource(Core& m) { return fetchByte(m); }
[[gnu::always_inline]] inline uint8_t directSource(Core& m) { return readDirect(m, fetchByte(m)); }
[[gnu::always_inline]]
inline uint8_t indirectSource(Core& m, uint8_t opcode) { return readIndirect(m, opcode); }
[[gnu::always_inline]]
inline uint8_t registerSource(Core& m, uint8_t opcode) { return readRegister(m, opcode); }

// --- Data transfer -----------------------------------------------------------

[[gnu::always_inline]] inline void movA(Core& m, uint8_t source) { m.cpu.a = source; }
[[gnu::always_inline]] inline void movDirectA(Core& m) { writeDirect(m, fetchByte(m), m.cpu.a); }
[[gnu::always_inline]] inline void movIndirectA(Core& m, uint8_t opcode) { writeIndirect(m, opcode, m.cpu.a); }
[[gnu::always_inline]] inline void movRegisterA(Core& m, uint8_t opcode) { writeRegister(m, opcode, m.cpu.a); }

[[gnu::always_inline]] inline void movDirectImmediate(Core& m) {
    const uint8_t address = fetchByte(m);
    writeDirect(m, address, fetchByte(m));
}
[[gnu::always_inline]]
inline void movIndirectImmediate(Core& m, uint8_t opcode) { writeIndirect(m, opcode, fetchByte(m)); }
[[gnu::always_inline]]
inline void movRegisterImmediate(Core& m, uint8_t opcode) { writeRegister(m, opcode, fetchByte(m)); }

// Opcode 85 is the one instruction whose source address comes first.
[[gnu::always_inline]] inline void movDirectDirect(Core& m) {
    const uint8_t source = fetchByte(m);
    const uint8_t destination = fetchByte(m);
    writeDirect(m, destination, readDirect(m, source));
}
[[gnu::always_inline]] inline void movDirectIndirect(Core& m, uint8_t opcode) {
    writeDirect(m, fetchByte(m), readIndirect(m, opcode));
}
[[gnu::always_inline]] inline void movDirectRegister(Core& m, uint8_t opcode) {
    writeDirect(m, fetchByte(m), readRegister(m, opcode));
}
[[gnu::always_inline]] inline void movIndirectDirect(Core& m, uint8_t opcode) {
    writeIndirect(m, opcode, readDirect(m, fetchByte(m)));
}
[[gnu::always_inline]] inline void movRegisterDirect(Core& m, uint8_t opcode) {
    writeRegister(m, opcode, readDirect(m, fetchByte(m)));
}

[[gnu::always_inline]] inline void movDptr(Core& m) { m.cpu.dptr = fetchWord(m); }

[[gnu::always_inline]]
inline void movcDptr(Core& m) {
    if constexpr (ObservesAccesses<Core>) {
        m.cpu.a = readProgram(m, static_cast<uint16_t>(m.cpu.dptr + m.cpu.a));
    } else {
        m.cpu.a = (*m.program)[static_cast<uint16_t>(m.cpu.dptr + m.cpu.a)];
    }
}
[[gnu::always_inline]]
inline void movcPc(Core& m) {
    if constexpr (ObservesAccesses<Core>) {
        m.cpu.a = readProgram(m, static_cast<uint16_t>(m.cpu.pc.address() + m.cpu.a));
    } else {
        m.cpu.a = (*m.program)[static_cast<uint16_t>(m.cpu.pc.address() + m.cpu.a)];
    }
}

[[gnu::always_inline]] inline void movxFromDptr(Core& m) {
    if constexpr (ObservesAccesses<Core>) {
        m.cpu.a = readExternal(m, m.cpu.dptr);
    } else {
        m.cpu.a = (*m.external)[m.cpu.dptr];
    }
}
[[gnu::always_inline]]
inline void movxFromIndirect(Core& m, uint8_t opcode) {
    if constexpr (ObservesAccesses<Core>) {
        m.cpu.a = readExternal(m, externalAddress(m, opcode));
    } else {
        m.cpu.a = (*m.external)[externalAddress(m, opcode)];
    }
}
[[gnu::always_inline]] inline void movxToDptr(Core& m) {
    if constexpr (ObservesAccesses<Core>) {
        writeExternal(m, m.cpu.dptr, m.cpu.a);
    } else {
        (*m.external)[m.cpu.dptr] = m.cpu.a;
    }
}
[[gnu::always_inline]]
inline void movxToIndirect(Core& m, uint8_t opcode) {
    if constexpr (ObservesAccesses<Core>) {
        writeExternal(m, externalAddress(m, opcode), m.cpu.a);
    } else {
        (*m.external)[externalAddress(m, opcode)] = m.cpu.a;
    }
}

// PUSH SP pushes SP as it was before the instruction; POP SP leaves the popped byte in SP.
[[gnu::always_inline]] inline void push(Core& m) { pushByte(m, readDirect(m, fetchByte(m))); }
[[gnu::always_inline]] inline void pop(Core& m) {
    const uint8_t address = fetchByte(m);
    writeDirect(m, address, popByte(m));
}

[[gnu::always_inline]] inline void xchDirect(Core& m) {
    const uint8_t address = fetchByte(m);
    const uint8_t value = readDirect(m, address);
    writeDirect(m, address, m.cpu.a);
    m.cpu.a = value;
}
[[gnu::always_inline]] inline void xchIndirect(Core& m, uint8_t opcode) {
    if constexpr (ObservesAccesses<Core>) {
        const uint8_t value = readIndirect(m, opcode);
        writeIndirect(m, opcode, m.cpu.a);
        m.cpu.a = value;
        return;
    }
    uint8_t& cell = indirectCell(m, opcode);
    const uint8_t value = cell;
    cell = m.cpu.a;
    m.cpu.a = value;
}
[[gnu::always_inline]] inline void xchRegister(Core& m, uint8_t opcode) {
    if constexpr (ObservesAccesses<Core>) {
        const uint8_t value = readRegister(m, opcode);
        writeRegister(m, opcode, m.cpu.a);
        m.cpu.a = value;
        return;
    }
    uint8_t& cell = registerCell(m, opcode);
    const uint8_t value = cell;
    cell = m.cpu.a;
    m.cpu.a = value;
}
[[gnu::always_inline]] inline void xchdIndirect(Core& m, uint8_t opcode) {
    if constexpr (ObservesAccesses<Core>) {
        const uint8_t value = readIndirect(m, opcode);
        writeIndirect(m, opcode, static_cast<uint8_t>((value & 0xF0) | (m.cpu.a & 0x0F)));
        m.cpu.a = static_cast<uint8_t>((m.cpu.a & 0xF0) | (value & 0x0F));
        return;
    }
    uint8_t& cell = indirectCell(m, opcode);
    const uint8_t value = cell;
    cell = static_cast<uint8_t>((value & 0xF0) | (m.cpu.a & 0x0F));
    m.cpu.a = static_cast<uint8_t>((m.cpu.a & 0xF0) | (value & 0x0F));
}

// --- Arithmetic ----------------------------------------------------------------

// The source is read before CY is taken: a read of PSW composes it but never changes it.
[[gnu::always_inline]]
inline void add(Core& m, uint8_t source) { m.cpu.a = addWithCarry(m.flags, m.cpu.a, source, false); }
[[gnu::always_inline]]
inline void addc(Core& m, uint8_t source) { m.cpu.a = addWithCarry(m.flags, m.cpu.a, source, m.flags.cy); }
[[gnu::always_inline]] inline void subb(Core& m, uint8_t source) {
    m.cpu.a = subtractWithBorrow(m.flags, m.cpu.a, source, m.flags.cy);
}

// INC and DEC on A, direct, [Ri] and Rn: delta is +1 or -1; no flag changes.
[[gnu::always_inline]]
inline void incDecA(Core& m, int delta) { m.cpu.a = static_cast<uint8_t>(m.cpu.a + delta); }
[[gnu::always_inline]] inline void incDecDirect(Core& m, int delta) {
    const uint8_t address = fetchByte(m);
    writeDirect(m, address, static_cast<uint8_t>(readDirect(m, address) + delta));
}
[[gnu::always_inline]] inline void incDecIndirect(Core& m, uint8_t opcode, int delta) {
    if constexpr (ObservesAccesses<Core>) {
        writeIndirect(m, opcode, static_cast<uint8_t>(readIndirect(m, opcode) + delta));
        return;
    }
    uint8_t& cell = indirectCell(m, opcode);
    cell = static_cast<uint8_t>(cell + delta);
}
[[gnu::always_inline]] inline void incDecRegister(Core& m, uint8_t opcode, int delta) {
    if constexpr (ObservesAccesses<Core>) {
        writeRegister(m, opcode, static_cast<uint8_t>(readRegister(m, opcode) + delta));
        return;
    }
    uint8_t& cell = registerCell(m, opcode);
    cell = static_cast<uint8_t>(cell + delta);
}
[[gnu::always_inline]] inline void incDptr(Core& m) { m.cpu.dptr = static_cast<uint16_t>(m.cpu.dptr + 1); }

[[gnu::always_inline]] inline void mul(Core& m) { multiply(m.flags, m.cpu.a, m.cpu.b); }
[[gnu::always_inline]] inline void div(Core& m) { divide(m.flags, m.cpu.a, m.cpu.b); }
[[gnu::always_inline]] inline void da(Core& m) { m.cpu.a = decimalAdjust(m.flags, m.cpu.a); }

// --- Logic ---------------------------------------------------------------------

struct And {
    uint8_t operator()(uint8_t x, uint8_t y) const { return x & y; }
};
struct Or {
    uint8_t operator()(uint8_t x, uint8_t y) const { return x | y; }
};
struct Xor {
    uint8_t operator()(uint8_t x, uint8_t y) const { return x ^ y; }
};

template <class Operation>
[[gnu::always_inline]]
inline void logicA(Core& m, uint8_t source, Operation operation) { m.cpu.a = operation(m.cpu.a, source); }
template <class Operation>
[[gnu::always_inline]] inline void logicDirectA(Core& m, Operation operation) {
    const uint8_t address = fetchByte(m);
    writeDirect(m, address, operation(readDirect(m, address), m.cpu.a));
}
template <class Operation>
[[gnu::always_inline]] inline void logicDirectImmediate(Core& m, Operation operation) {
    const uint8_t address = fetchByte(m);
    const uint8_t data = fetchByte(m);
    writeDirect(m, address, operation(readDirect(m, address), data));
}

[[gnu::always_inline]]
inline void rl(Core& m) { m.cpu.a = static_cast<uint8_t>((m.cpu.a << 1) | (m.cpu.a >> 7)); }
[[gnu::always_inline]]
inline void rr(Core& m) { m.cpu.a = static_cast<uint8_t>((m.cpu.a >> 1) | (m.cpu.a << 7)); }
[[gnu::always_inline]] inline void rlc(Core& m) {
    const bool out = (m.cpu.a & 0x80) != 0;
    m.cpu.a = static_cast<uint8_t>((m.cpu.a << 1) | (m.flags.cy ? 1 : 0));
    m.flags.cy = out;
}
[[gnu::always_inline]] inline void rrc(Core& m) {
    const bool out = (m.cpu.a & 0x01) != 0;
    m.cpu.a = static_cast<uint8_t>((m.cpu.a >> 1) | (m.flags.cy ? 0x80 : 0));
    m.flags.cy = out;
}
[[gnu::always_inline]]
inline void swap(Core& m) { m.cpu.a = static_cast<uint8_t>((m.cpu.a << 4) | (m.cpu.a >> 4)); }

// --- Boolean -------------------------------------------------------------------

[[gnu::always_inline]] inline void clrBit(Core& m) { writeBit(m, fetchByte(m), false); }
[[gnu::always_inline]] inline void setbBit(Core& m) { writeBit(m, fetchByte(m), true); }
[[gnu::always_inline]] inline void cplBit(Core& m) {
    const uint8_t bit = fetchByte(m);
    writeBit(m, bit, !readBit(m, bit));
}
[[gnu::always_inline]] inline void anlC(Core& m, bool inverted) {
    const bool value = readBit(m, fetchByte(m)) != inverted;
    m.flags.cy = m.flags.cy && value;
}
[[gnu::always_inline]] inline void orlC(Core& m, bool inverted) {
    const bool value = readBit(m, fetchByte(m)) != inverted;
    m.flags.cy = m.flags.cy || value;
}
[[gnu::always_inline]] inline void movCBit(Core& m) { m.flags.cy = readBit(m, fetchByte(m)); }
[[gnu::always_inline]] inline void movBitC(Core& m) { writeBit(m, fetchByte(m), m.flags.cy); }

// --- Branching -----------------------------------------------------------------

// The 2 KB page is that of the following instruction, not of the AJMP itself
// (page 0 for an AJMP at FFFE, whose pc stands at 10000 in a run).
[[gnu::always_inline]] inline uint16_t absoluteTarget(Core& m, uint8_t opcode) {
    const uint8_t low = fetchByte(m);
    return static_cast<uint16_t>((m.cpu.pc.address() & 0xF800) | ((opcode & 0xE0) << 3) | low);
}
[[gnu::always_inline]] inline void ajmp(Core& m, uint8_t opcode) { m.cpu.pc = absoluteTarget(m, opcode); }
[[gnu::always_inline]] inline void acall(Core& m, uint8_t opcode) {
    const uint16_t target = absoluteTarget(m, opcode);
    pushWord(m, m.cpu.pc.address());
    m.cpu.pc = target;
}
[[gnu::always_inline]] inline void ljmp(Core& m) { m.cpu.pc = fetchWord(m); }
[[gnu::always_inline]] inline void lcall(Core& m) {
    const uint16_t target = fetchWord(m);
    pushWord(m, m.cpu.pc.address());
    m.cpu.pc = target;
}
// RETI is RET: there is no interrupt-in-progress state to clear.
[[gnu::always_inline]] inline void ret(Core& m) { m.cpu.pc = popWord(m); }
[[gnu::always_inline]]
inline void jmpIndirect(Core& m) { m.cpu.pc = static_cast<uint16_t>(m.cpu.a + m.cpu.dptr); }

[[gnu::always_inline]] inline void jumpOnBit(Core& m, bool wanted) {
    const bool value = readBit(m, fetchByte(m));
    jumpRelativeIf(m, value == wanted);
}
// The bit is written back only when it was set, so a clear bit sends nothing to the target.
[[gnu::always_inline]] inline void jbc(Core& m) {
    const uint8_t bit = fetchByte(m);
    const bool value = readBit(m, bit);
    if (value) {
        writeBit(m, bit, false);
    }
    jumpRelativeIf(m, value);
}

[[gnu::always_inline]] inline void compareAndJump(Core& m, uint8_t x, uint8_t y) {
    m.flags.cy = x < y;
    jumpRelativeIf(m, x != y);
}
[[gnu::always_inline]] inline void cjneAImmediate(Core& m) { compareAndJump(m, m.cpu.a, fetchByte(m)); }
[[gnu::always_inline]]
inline void cjneADirect(Core& m) { compareAndJump(m, m.cpu.a, readDirect(m, fetchByte(m))); }
[[gnu::always_inline]] inline void cjneIndirect(Core& m, uint8_t opcode) {
    const uint8_t x = readIndirect(m, opcode);
    compareAndJump(m, x, fetchByte(m));
}
[[gnu::always_inline]] inline void cjneRegister(Core& m, uint8_t opcode) {
    const uint8_t x = readRegister(m, opcode);
    compareAndJump(m, x, fetchByte(m));
}

[[gnu::always_inline]] inline void djnzDirect(Core& m) {
    const uint8_t address = fetchByte(m);
    const auto value = static_cast<uint8_t>(readDirect(m, address) - 1);
    writeDirect(m, address, value);
    jumpRelativeIf(m, value != 0);
}
[[gnu::always_inline]] inline void djnzRegister(Core& m, uint8_t opcode) {
    if constexpr (ObservesAccesses<Core>) {
        const auto value = static_cast<uint8_t>(readRegister(m, opcode) - 1);
        writeRegister(m, opcode, value);
        jumpRelativeIf(m, value != 0);
        return;
    }
    uint8_t& cell = registerCell(m, opcode);
    cell = static_cast<uint8_t>(cell - 1);
    jumpRelativeIf(m, cell != 0);
}

// Carries out the instruction whose opcode has just been fetched. Gives false
// for the undefined opcode A5, with pc set back onto it. Always inlined: the
// run loop dispatches straight into the switch.
[[gnu::always_inline]] inline bool executeInstruction(Core& m, uint8_t opcode) {
    switch (opcode) {
    // Column x0
    case 0x00: break;
    case 0x10: jbc(m); break;
    case 0x20: jumpOnBit(m, true); break;
    case 0x30: jumpOnBit(m, false); break;
    case 0x40: jumpRelativeIf(m, m.flags.cy); break;
    case 0x50: jumpRelativeIf(m, !m.flags.cy); break;
    case 0x60: jumpRelativeIf(m, m.cpu.a == 0); break;
    case 0x70: jumpRelativeIf(m, m.cpu.a != 0); break;
    case 0x80: jumpRelativeIf(m, true); break;
    case 0x90: movDptr(m); break;
    case 0xA0: orlC(m, true); break;
    case 0xB0: anlC(m, true); break;
    case 0xC0: push(m); break;
    case 0xD0: pop(m); break;
    case 0xE0: movxFromDptr(m); break;
    case 0xF0: movxToDptr(m); break;

    // Column x1
    case 0x01: case 0x21: case 0x41: case 0x61: case 0x81: case 0xA1: case 0xC1: case 0xE1:
        ajmp(m, opcode);
        break;
    case 0x11: case 0x31: case 0x51: case 0x71: case 0x91: case 0xB1: case 0xD1: case 0xF1:
        acall(m, opcode);
        break;

    // Column x2
    case 0x02: ljmp(m); break;
    case 0x12: lcall(m); break;
    case 0x22: ret(m); break;
    case 0x32: ret(m); break;
    case 0x42: logicDirectA(m, Or{}); break;
    case 0x52: logicDirectA(m, And{}); break;
    case 0x62: logicDirectA(m, Xor{}); break;
    case 0x72: orlC(m, false); break;
    case 0x82: anlC(m, false); break;
    case 0x92: movBitC(m); break;
    case 0xA2: movCBit(m); break;
    case 0xB2: cplBit(m); break;
    case 0xC2: clrBit(m); break;
    case 0xD2: setbBit(m); break;
    case 0xE2: case 0xE3: movxFromIndirect(m, opcode); break;
    case 0xF2: case 0xF3: movxToIndirect(m, opcode); break;

    // Column x3
    case 0x03: rr(m); break;
    case 0x13: rrc(m); break;
    case 0x23: rl(m); break;
    case 0x33: rlc(m); break;
    case 0x43: logicDirectImmediate(m, Or{}); break;
    case 0x53: logicDirectImmediate(m, And{}); break;
    case 0x63: logicDirectImmediate(m, Xor{}); break;
    case 0x73: jmpIndirect(m); break;
    case 0x83: movcPc(m); break;
    case 0x93: movcDptr(m); break;
    case 0xA3: incDptr(m); break;
    case 0xB3: m.flags.cy = !m.flags.cy; break;
    case 0xC3: m.flags.cy = false; break;
    case 0xD3: m.flags.cy = true; break;

    // Column x4
    case 0x04: incDecA(m, +1); break;
    case 0x14: incDecA(m, -1); break;
    case 0x84: div(m); break;
    case 0xA4: mul(m); break;
    case 0xB4: cjneAImmediate(m); break;
    case 0xC4: swap(m); break;
    case 0xD4: da(m); break;
    case 0xE4: m.cpu.a = 0; break;
    case 0xF4: m.cpu.a = static_cast<uint8_t>(~m.cpu.a); break;

    // Column x5 (those without a source form)
    case 0x05: incDecDirect(m, +1); break;
    case 0x15: incDecDirect(m, -1); break;
    case 0x75: movDirectImmediate(m); break;
    case 0x85: movDirectDirect(m); break;
    case 0xA5:
        m.cpu.pc = static_cast<uint16_t>(m.cpu.pc.address() - 1);
        return false;
    case 0xB5: cjneADirect(m); break;
    case 0xC5: xchDirect(m); break;
    case 0xD5: djnzDirect(m); break;
    case 0xF5: movDirectA(m); break;

    // The src columns: #data (x4), direct (x5), [Ri] (x6, x7), Rn (x8-xF)
    case 0x24: add(m, immediateSource(m)); break;
    case 0x25: add(m, directSource(m)); break;
    case 0x26: case 0x27: add(m, indirectSource(m, opcode)); break;
    case 0x28: case 0x29: case 0x2A: case 0x2B: case 0x2C: case 0x2D: case 0x2E: case 0x2F:
        add(m, registerSource(m, opcode));
        break;
    case 0x34: addc(m, immediateSource(m)); break;
    case 0x35: addc(m, directSource(m)); break;
    case 0x36: case 0x37: addc(m, indirectSource(m, opcode)); break;
    case 0x38: case 0x39: case 0x3A: case 0x3B: case 0x3C: case 0x3D: case 0x3E: case 0x3F:
        addc(m, registerSource(m, opcode));
        break;
    case 0x44: logicA(m, immediateSource(m), Or{}); break;
    case 0x45: logicA(m, directSource(m), Or{}); break;
    case 0x46: case 0x47: logicA(m, indirectSource(m, opcode), Or{}); break;
    case 0x48: case 0x49: case 0x4A: case 0x4B: case 0x4C: case 0x4D: case 0x4E: case 0x4F:
        logicA(m, registerSource(m, opcode), Or{});
        break;
    case 0x54: logicA(m, immediateSource(m), And{}); break;
    case 0x55: logicA(m, directSource(m), And{}); break;
    case 0x56: case 0x57: logicA(m, indirectSource(m, opcode), And{}); break;
    case 0x58: case 0x59: case 0x5A: case 0x5B: case 0x5C: case 0x5D: case 0x5E: case 0x5F:
        logicA(m, registerSource(m, opcode), And{});
        break;
    case 0x64: logicA(m, immediateSource(m), Xor{}); break;
    case 0x65: logicA(m, directSource(m), Xor{}); break;
    case 0x66: case 0x67: logicA(m, indirectSource(m, opcode), Xor{}); break;
    case 0x68: case 0x69: case 0x6A: case 0x6B: case 0x6C: case 0x6D: case 0x6E: case 0x6F:
        logicA(m, registerSource(m, opcode), Xor{});
        break;
    case 0x94: subb(m, immediateSource(m)); break;
    case 0x95: subb(m, directSource(m)); break;
    case 0x96: case 0x97: subb(m, indirectSource(m, opcode)); break;
    case 0x98: case 0x99: case 0x9A: case 0x9B: case 0x9C: case 0x9D: case 0x9E: case 0x9F:
        subb(m, registerSource(m, opcode));
        break;
    case 0x74: movA(m, immediateSource(m)); break;
    case 0xE5: movA(m, directSource(m)); break;
    case 0xE6: case 0xE7: movA(m, indirectSource(m, opcode)); break;
    case 0xE8: case 0xE9: case 0xEA: case 0xEB: case 0xEC: case 0xED: case 0xEE: case 0xEF:
        movA(m, registerSource(m, opcode));
        break;

    // Columns x6-x7: [Ri]
    case 0x06: case 0x07: incDecIndirect(m, opcode, +1); break;
    case 0x16: case 0x17: incDecIndirect(m, opcode, -1); break;
    case 0x76: case 0x77: movIndirectImmediate(m, opcode); break;
    case 0x86: case 0x87: movDirectIndirect(m, opcode); break;
    case 0xA6: case 0xA7: movIndirectDirect(m, opcode); break;
    case 0xB6: case 0xB7: cjneIndirect(m, opcode); break;
    case 0xC6: case 0xC7: xchIndirect(m, opcode); break;
    case 0xD6: case 0xD7: xchdIndirect(m, opcode); break;
    case 0xF6: case 0xF7: movIndirectA(m, opcode); break;

    // Columns x8-xF: Rn
    case 0x08: case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x0E: case 0x0F:
        incDecRegister(m, opcode, +1);
        break;
    case 0x18: case 0x19: case 0x1A: case 0x1B: case 0x1C: case 0x1D: case 0x1E: case 0x1F:
        incDecRegister(m, opcode, -1);
        break;
    case 0x78: case 0x79: case 0x7A: case 0x7B: case 0x7C: case 0x7D: case 0x7E: case 0x7F:
        movRegisterImmediate(m, opcode);
        break;
    case 0x88: case 0x89: case 0x8A: case 0x8B: case 0x8C: case 0x8D: case 0x8E: case 0x8F:
        movDirectRegister(m, opcode);
        break;
    case 0xA8: case 0xA9: case 0xAA: case 0xAB: case 0xAC: case 0xAD: case 0xAE: case 0xAF:
        movRegisterDirect(m, opcode);
        break;
    case 0xB8: case 0xB9: case 0xBA: case 0xBB: case 0xBC: case 0xBD: case 0xBE: case 0xBF:
        cjneRegister(m, opcode);
        break;
    case 0xC8: case 0xC9: case 0xCA: case 0xCB: case 0xCC: case 0xCD: case 0xCE: case 0xCF:
        xchRegister(m, opcode);
        break;
    case 0xD8: case 0xD9: case 0xDA: case 0xDB: case 0xDC: case 0xDD: case 0xDE: case 0xDF:
        djnzRegister(m, opcode);
        break;
    case 0xF8: case 0xF9: case 0xFA: case 0xFB: case 0xFC: case 0xFD: case 0xFE: case 0xFF:
        movRegisterA(m, opcode);
        break;
    }
    return true;
}

