#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/seeds/<target>/.

The seeds are committed; run this again only to change them. Each seed is a
small input that leads its target somewhere the fuzzer would be slow to find
by itself: for the execution target, programs that run long without a
breakpoint (straight runs round memory, nested loops, the paired opcodes,
code that rewrites itself through MOVX), serial echo loops, breakpoints and
jumps to themselves; for the loader, record files of both kinds, broken ones
and one longer than a read; for the key decoder, terminal sequences and
terminfo strings; for the symbol readers, the files SDCC writes for the C
example (sdcc must be installed) and broken records.

Files named found-* are inputs the fuzzer found that once failed, kept as
they are so that every fuzz run tries them first; this script leaves them.
"""
import os
import random
import re
import subprocess
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SEEDS = os.path.join(ROOT, "fuzz", "seeds")

# Instruction lengths by opcode, as the opcode table gives them.
LENGTHS = [int(c) for c in (
    "1231121111111111323112111111111132112211111111113211221111111111"
    "2223221111111111222322111111111122232211111111112221232222222222"
    "2221132222222222322122111111111122211122222222222221333333333333"
    "2221121111111111222113112222222212111211111111111211121111111111")]
assert len(LENGTHS) == 256


def paired_opcodes():
    with open(os.path.join(ROOT, "src", "cpu", "paired_opcodes.h")) as f:
        text = f.read()
    return [(int(a, 16), int(b, 16)) for a, b in re.findall(r"\{0x([0-9A-F]{2}), 0x([0-9A-F]{2})\}", text)]


def write(target, name, data):
    folder = os.path.join(SEEDS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(bytes(data))


# --- fuzz_execution -------------------------------------------------------
# Bytes 0-6 give A, B, PSW, SP, DPH, DPL and P2, byte 7 the switches (bit 0
# overlapped memory, 1 breakpoints, 2 the stop at a jump to itself, 3 the
# serial line, 4-7 the count), bytes 8-15 the breakpoints, byte 16 the
# transmitted byte after which the serial device fails, byte 17 timed mode
# (bit 0) and pin changes (bit 1), bytes 18-25 the pin changes (a delay in
# units of 16 machine cycles, then bit 3 for P3 over P1, bits 0-2 the pin and
# bit 4 the level), byte 26 the paths left out (bit 0 the watched run, 1 the
# history's pieces, 2 its watched pieces, 3 the watchpoint that may meet, 4
# the history recorded and gone back into), byte 27 the snapshot interval,
# byte 28 how far back the history goes (in 256ths) and which addresses run
# through become breakpoints, bytes 29 and 30 the watchpoint that never meets
# and the one that may (bits 0-2 the space: internal, sfr, bit, data,
# program; bits 3-4 the access: rw, r, w; bits 5-7 the test), byte 31 their
# address. The header starts with LJMP 0020, so the code proper begins at
# 0020.
OVERLAPPED, BREAKPOINTS, SELF_LOOP, SERIAL = 0x01, 0x02, 0x04, 0x08
LONGEST = 0xF0  # the longest count, far beyond a straight run
SHORT = 0x00    # a count the careful handlers serve alone


TIMED, PINS = 0x01, 0x02


def image(switches, code, sp=0x07, dptr=0x0000, p2=0x00, breakpoints=(), fail_after=0, extra=None,
          timing=0, pins=(), history=(0, 0, 0), watch=(0, 0, 0)):
    header = [0x02, 0x00, 0x20, sp, dptr >> 8, dptr & 0xFF, p2, switches]
    spec = [max(len(breakpoints) - 1, 0)]
    for address in (list(breakpoints) + [0, 0, 0, 0])[:4]:
        spec += [address >> 8, address & 0xFF]
    header += spec[:8] + [fail_after, timing]
    for delay, pin in (list(pins) + [(0, 0)] * 4)[:4]:
        header += [delay, pin]
    header += list(history) + list(watch)
    data = header + [0x00] * (0x20 - len(header)) + list(code)
    for address, byte in (extra or {}).items():
        data += [0x00] * (address + 1 - len(data))
        data[address] = byte
    return data


def execution_seeds():
    seeds = {}
    # Nothing but NOPs after the header: a straight run round all of memory,
    # past FFFF and back, again and again.
    seeds["nops-round-memory"] = image(LONGEST, [])
    seeds["nops-round-memory-short-count"] = image(SHORT, [])
    seeds["ljmp-near-ffff"] = image(LONGEST, [0x02, 0xFF, 0xF0])
    # Nested DJNZ loops, R2 times 65536 instructions and more, then SJMP $.
    def djnz(rounds):
        return [0x78, 0x00, 0x79, 0x00, 0x7A, rounds, 0xD8, 0xFE, 0xD9, 0xFC, 0xDA, 0xFA, 0x80, 0xFE]
    seeds["djnz-loops-to-self-loop"] = image(LONGEST | SELF_LOOP, djnz(1))
    seeds["djnz-loops-to-count"] = image(0x30, djnz(2))
    seeds["djnz-loops-with-breakpoints"] = image(LONGEST | BREAKPOINTS | SELF_LOOP, djnz(1), breakpoints=(0x002A, 0x002C))
    # Jumps to themselves, with and without the stop for them.
    for name, code in (("sjmp", [0x80, 0xFE]), ("ajmp", [0x01, 0x20]), ("ljmp", [0x02, 0x00, 0x20])):
        seeds[f"{name}-to-itself-stops"] = image(LONGEST | SELF_LOOP, code)
        seeds[f"{name}-to-itself-runs-to-count"] = image(0x20, code)
    seeds["undefined-opcode"] = image(LONGEST, [0x04, 0x04, 0xA5])
    # The paired opcodes, operands in internal memory, branches to the next
    # instruction, in a loop; the last with MOVX into overlapped memory.
    pairs = paired_opcodes()
    for part in range(5):
        chosen = pairs if part == 4 else pairs[part * 16:(part + 1) * 16]
        code = []
        for first, second in chosen:
            for opcode in (first, second):
                operands = [0x30 + len(code) % 0x40 for _ in range(LENGTHS[opcode] - 1)]
                if operands and (opcode in (0x40, 0x50, 0x60, 0x70, 0x80, 0xD5) or (opcode & 0xF8) == 0xD8):
                    operands[-1] = 0x00  # a relative branch to the next instruction
                code += [opcode] + operands
        code += [0x02, 0x00, 0x20]
        switches = LONGEST | (OVERLAPPED if part == 4 else 0)
        seeds[f"pairs-{part}"] = image(switches, code, dptr=0x0400)
    # Code rewritten through MOVX into overlapped memory: an opcode toggled
    # between NOP and INC A, then the second opcode of a pair put in place
    # and taken away again, then MOVX [R0] into the page P2 gives.
    seeds["movx-rewrites-an-opcode"] = image(LONGEST | OVERLAPPED | SELF_LOOP, [
        0x90, 0x00, 0x40, 0xE0, 0x64, 0x04, 0xF0, 0x02, 0x00, 0x40], extra={0x40: 0x00, 0x41: 0x02, 0x42: 0x00, 0x43: 0x20})
    seeds["movx-makes-and-breaks-a-pair"] = image(LONGEST | OVERLAPPED, [
        0x90, 0x00, 0x42, 0xE0, 0x64, 0x33, 0xF0, 0x02, 0x00, 0x40],
        extra={0x40: 0xE5, 0x41: 0x30, 0x42: 0x00, 0x43: 0x02, 0x44: 0x00, 0x45: 0x20})
    seeds["movx-r0-into-code"] = image(LONGEST | OVERLAPPED, [
        0x78, 0x45, 0xE2, 0xF4, 0xF2, 0x02, 0x00, 0x45], p2=0x00,
        extra={0x45: 0x00, 0x46: 0x02, 0x47: 0x00, 0x48: 0x20})
    seeds["movx-into-separate-data"] = image(LONGEST, [0x90, 0x00, 0x20, 0xE4, 0xF0, 0xA3, 0x80, 0xFC])
    # Serial: an echo loop, a transmitter that waits for TI, a device that
    # fails after the fifth byte sent.
    echo = [0x30, 0x98, 0xFD, 0xE5, 0x99, 0xC2, 0x98, 0xF5, 0x99, 0x80, 0xF5]
    seeds["serial-echo"] = image(LONGEST | SERIAL, echo, extra={0x60: 0x41, 0x61: 0x0D, 0x62: 0x30})
    seeds["serial-echo-short-count"] = image(0x00 | SERIAL | SELF_LOOP, echo)
    transmit = [0xF5, 0x99, 0x04, 0x30, 0x99, 0xFD, 0xC2, 0x99, 0x80, 0xF6]
    seeds["serial-transmit"] = image(LONGEST | SERIAL, transmit)
    seeds["serial-device-fails"] = image(LONGEST | SERIAL, transmit, fail_after=5)
    seeds["serial-with-breakpoint"] = image(LONGEST | SERIAL | BREAKPOINTS, echo, breakpoints=(0x0023,))
    # Calls and returns, a jump through A+DPTR, code reads.
    seeds["calls-and-returns"] = image(LONGEST, [
        0x75, 0x81, 0x50, 0x12, 0x00, 0x30, 0x11, 0x34, 0x80, 0xF9],
        extra={0x30: 0x04, 0x31: 0x22, 0x34: 0x05, 0x35: 0x30, 0x36: 0x32})
    seeds["jmp-a-dptr-and-movc"] = image(LONGEST, [
        0x90, 0x00, 0x40, 0xE5, 0x30, 0x54, 0x01, 0x23, 0x93, 0x83, 0xE4, 0x73],
        extra={0x40: 0x02, 0x41: 0x00, 0x42: 0x20})
    # Timed mode: both timers in auto-reload, the serial port sending at
    # Timer 1's rate, INT0 on edges of a pin the program toggles, a MUL for
    # its four cycles; the three interrupts count in R7, R6 and R5. The
    # vectors at 0003 and 000B lie in the header, where the bytes they take
    # are breakpoints and registers these seeds do not ask for.
    timed_main = [0x75, 0x81, 0x60, 0x75, 0x89, 0x22, 0x75, 0x8C, 0xC0, 0x75, 0x8D, 0xFD, 0x75, 0x98, 0x50,
                  0xD2, 0x88, 0x75, 0xA8, 0x93, 0xD2, 0x8C, 0xD2, 0x8E,
                  0x08, 0xE8, 0xF5, 0x99, 0xB2, 0xB2, 0xA4, 0x80, 0xF7]
    vectors = {0x03: 0x02, 0x04: 0x00, 0x05: 0x70, 0x0B: 0x02, 0x0C: 0x00, 0x0D: 0x78,
               0x70: 0x0F, 0x71: 0x32, 0x78: 0x0E, 0x79: 0x32, 0x80: 0xC2, 0x81: 0x99, 0x82: 0x0D, 0x83: 0x32}
    vectors.update({0x100 + i: b for i, b in enumerate(timed_main)})
    timed_code = [0x02, 0x01, 0x00, 0x02, 0x00, 0x80]  # LJMP main; the serial vector at 0023
    seeds["timed-interrupts"] = image(LONGEST, timed_code, extra=vectors, timing=TIMED)
    seeds["timed-interrupts-serial"] = image(LONGEST | SERIAL, timed_code, extra=vectors, timing=TIMED)
    seeds["timed-interrupts-short-count"] = image(SHORT | SELF_LOOP, timed_code, extra=vectors, timing=TIMED)
    # Pins driven from outside: Timer 0 counting edges on T0, INT0 on falling
    # edges, the program waiting in a jump to itself that the interrupts end.
    waiting = [0x75, 0x81, 0x60, 0x75, 0x89, 0x05, 0xD2, 0x88, 0x75, 0xA8, 0x81, 0xD2, 0x8C, 0x80, 0xFE]
    pin_vectors = {0x03: 0x02, 0x04: 0x00, 0x05: 0x70, 0x70: 0x0F, 0x71: 0xE5, 0x72: 0x8A, 0x73: 0x32}
    pins = ((0x04, 0x0C), (0x02, 0x0A), (0x03, 0x1C), (0x05, 0x1A))
    seeds["timed-pins-wake-a-self-loop"] = image(LONGEST | SELF_LOOP, waiting, extra=pin_vectors,
                                                 timing=TIMED | PINS, pins=pins)
    seeds["timed-pins-run-to-count"] = image(0x20, waiting, extra=pin_vectors, timing=TIMED | PINS, pins=pins)
    # The history: keys typed into an echo loop (every fifth byte of the
    # image, where the key service reads them, is a key to deliver), gone back
    # halfway; and the timed interrupts gone back onto a snapshot taken in
    # the middle of the run.
    typed = {0x20 + i: b for i, b in enumerate([0x02, 0x01, 0x00])}
    typed.update({k: 0x41 + 4 * (k // 5 % 8) for k in range(10, 0x100, 5) if not 0x20 <= k < 0x23})
    typed.update({0x100 + i: b for i, b in enumerate(echo)})
    seeds["history-typed-keys-back-halfway"] = image(SHORT | SERIAL, [], dptr=0x0001, extra=typed,
                                                     history=(0x00, 0x02, 0x80))
    seeds["timed-history-back-onto-a-snapshot"] = image(SHORT, timed_code, extra=vectors, timing=TIMED,
                                                        history=(0x00, 0x00, 0x80))
    # Watchpoints: a MOVX loop that writes data 0030 in its seventeenth
    # round, watched for writes of any value and, never met, for values below
    # 00; a conditional breakpoint on R0 of nested loops, from its second hit,
    # beside a watchpoint on writes of internal 78, which they never write.
    DATA_WRITE = 0x13
    seeds["watchpoint-meets-a-movx-write"] = image(LONGEST, [0x90, 0x00, 0x20, 0xE4, 0xF0, 0xA3, 0x80, 0xFC],
                                                   watch=(DATA_WRITE, DATA_WRITE, 0x30))
    seeds["conditional-breakpoint-second-hit"] = image(0x30, djnz(2), history=(0x00, 0x00, 0x46), watch=(0x00, 0x10, 0x78))
    # Random code after the header, and random bytes alone.
    rng = random.Random(8051)
    for n in range(6):
        code = [rng.randrange(256) for _ in range(rng.randrange(64, 700))]
        code = [0x00 if b == 0xA5 else b for b in code]
        seeds[f"random-code-{n}"] = image([LONGEST, LONGEST | OVERLAPPED, LONGEST | SERIAL, 0x10,
                                           LONGEST | SELF_LOOP, LONGEST | OVERLAPPED | SERIAL][n], code)
    for n in range(2):
        seeds[f"random-bytes-{n}"] = [rng.randrange(256) for _ in range(rng.randrange(32, 512))]
    for n in range(2):
        code = [rng.randrange(256) for _ in range(rng.randrange(64, 700))]
        code = [0x00 if b == 0xA5 else b for b in code]
        seeds[f"timed-random-code-{n}"] = image([LONGEST, LONGEST | SERIAL][n], code, timing=TIMED)
    for name, data in seeds.items():
        write("fuzz_execution", name, data)


# --- fuzz_loader -----------------------------------------------------------
def intel_record(address, kind, data):
    body = [len(data), address >> 8, address & 0xFF, kind] + list(data)
    checksum = (-sum(body)) & 0xFF
    return ":" + "".join(f"{b:02X}" for b in body + [checksum])


def s_record(kind, address, data):
    width = {"1": 2, "9": 2, "2": 3, "8": 3, "3": 4, "7": 4, "0": 2}[kind]
    body = [len(data) + width + 1] + list(address.to_bytes(width, "big")) + list(data)
    checksum = (~sum(body)) & 0xFF
    return "S" + kind + "".join(f"{b:02X}" for b in body + [checksum])


def loader_seeds():
    seeds = {}
    code = bytes(range(0x20))
    intel = [intel_record(0x0000, 0, code[:16]), intel_record(0x0010, 0, code[16:]), intel_record(0, 1, b"")]
    seeds["intel.hex"] = "\n".join(intel) + "\n"
    seeds["intel-crlf.hex"] = "\r\n".join(intel) + "\r\n"
    seeds["intel-no-end-record.hex"] = "\n".join(intel[:2]) + "\n"
    seeds["intel-blank-lines.hex"] = "\n\n" + "\n\n".join(intel) + "\n\n"
    seeds["intel-bad-checksum.hex"] = intel[0][:-2] + "00\n" + intel[2] + "\n"
    seeds["intel-short-record.hex"] = intel[0][:-6] + "\n"
    seeds["intel-lower-case.hex"] = "\n".join(intel).lower() + "\n"
    seeds["intel-past-ffff.hex"] = intel_record(0xFFF8, 0, code[:16]) + "\n" + intel[2] + "\n"
    seeds["intel-empty-data.hex"] = intel_record(0x1000, 0, b"") + "\n" + intel[2] + "\n"
    seeds["intel-unknown-type.hex"] = intel_record(0x0000, 4, b"\x00\x01") + "\n" + intel[2] + "\n"
    seeds["intel-at-8000.hex"] = intel_record(0x8000, 0, code) + "\n" + intel[2] + "\n"
    srec = [s_record("0", 0, b"fuzz"), s_record("1", 0x0100, code[:16]), s_record("1", 0x0110, code[16:]),
            s_record("9", 0x0100, b"")]
    seeds["motorola.s19"] = "\n".join(srec) + "\n"
    seeds["motorola-bad-checksum.s19"] = srec[1][:-2] + "00\n" + srec[3] + "\n"
    seeds["motorola-s2.s28"] = s_record("2", 0x000200, code) + "\n" + s_record("8", 0x000200, b"") + "\n"
    seeds["motorola-past-ffff.s19"] = s_record("1", 0xFFF8, code[:16]) + "\n" + srec[3] + "\n"
    seeds["mixed-kinds.hex"] = intel[0] + "\n" + srec[1] + "\n" + intel[2] + "\n"
    seeds["garbage.hex"] = "this is not a record\n"
    seeds["empty.hex"] = ""
    seeds["colon-only.hex"] = ":\n"
    seeds["nul-bytes.hex"] = ":10000000\0\0\0\n"
    # Longer than one read of the loader, so that records cross the end of a piece.
    long_lines = [intel_record(a, 0, bytes((a + i) & 0xFF for i in range(16))) for a in range(0, 0x2000, 16)]
    seeds["longer-than-a-read.hex"] = "\n".join(long_lines[:420]) + "\n" + intel[2] + "\n"
    for name, text in seeds.items():
        write("fuzz_loader", name, text.encode("latin-1"))


# --- fuzz_key_decoder ------------------------------------------------------
# Byte 0 chooses the size of the reads, byte 1 the number of terminfo
# strings, each a length byte, its bytes (the first made Esc) and a key byte;
# then what the terminal sends.
def key_input(read_size, terminal, terminfo=()):
    data = [read_size, len(terminfo)]
    for text, key in terminfo:
        data += [len(text)] + list(text) + [key]
    return data + list(terminal)


def key_decoder_seeds():
    esc = b"\x1b"
    seeds = {
        "cursor-keys": key_input(0, esc + b"[A" + esc + b"[B" + esc + b"OC" + esc + b"OD"),
        "function-keys": key_input(3, esc + b"OP" + esc + b"[15~" + esc + b"[21~" + esc + b"[[A"),
        "ctrl-keys": key_input(1, esc + b"[1;5D" + esc + b"[6;5~" + esc + b"[7^" + esc + b"Oc"),
        "home-end-ins-del": key_input(7, esc + b"[1~" + esc + b"[4~" + esc + b"[2~" + esc + b"[3~" + esc + b"OH"),
        "keypad": key_input(2, esc + b"Ok" + esc + b"Om" + esc + b"OM" + b"+-"),
        "lone-esc": key_input(0, esc + b"\x0f"),
        "esc-esc": key_input(0, esc + esc + b"[A"),
        "alt-keys": key_input(5, esc + b"a" + esc + b"\r" + esc + b"x"),
        "unknown-csi": key_input(4, esc + b"[99;99;99z" + esc + b"[?1049h"),
        "overlong-csi": key_input(63, esc + b"[" + b"1;" * 30 + b"5~"),
        "cut-across-reads": key_input(1, esc + b"[" + b"9" * 40 + b"~abc"),
        "utf8-cp437": key_input(2, "äöüÄÖÜ£¥ßé€x".encode()),
        "utf8-broken": key_input(2, b"\xc3\x28\xe2\x82\xf0\x9f\x98\x80\xff\xfe"),
        "plain-text": key_input(9, b"hello, world\r\n\x08\x7f\t"),
        "terminfo-cursor-keys": key_input(0, esc + b"[A" + esc + b"OA" + esc + b"[M",
                                          [(b"\x1bOA", 0x80), (b"\x1b[M", 0x8D)]),
        "terminfo-replaces-builtin": key_input(1, esc + b"[A" + esc + b"[B",
                                               [(b"\x1b[A", 0x81), (b"\x1b[B", 0x80)]),
        "terminfo-long-string": key_input(2, esc + b"[" + b"1" * 29 + b"~",
                                          [(b"\x1b[" + b"1" * 29 + b"~", 0x8E)]),
        "terminfo-prefix-of-builtin": key_input(0, esc + b"[1" + esc + b"[1~", [(b"\x1b[1", 0x90)]),
        "terminfo-same-twice": key_input(3, esc + b"[Z", [(b"\x1b[Z", 0x85), (b"\x1b[Z", 0x86)]),
        "terminfo-refused": key_input(0, b"xy" + esc, [(b"\x1b", 0x80), (b"", 0x81)]),
    }
    for name, data in seeds.items():
        write("fuzz_key_decoder", name, data)


# --- fuzz_symbols ----------------------------------------------------------
# Byte 0 chooses the reader: 0 .cdb, 1 .rst, 2 .noi, 3 .map, 4 .sym; then the
# file's text. The real files come from examples/c_demo/demo.c built with
# sdcc --debug (and -Wl-j for the NoICE file), cut to their first lines.
SYMBOL_READERS = {"cdb": 0, "rst": 1, "noi": 2, "map": 3, "sym": 4}


def symbols_seeds():
    seeds = {}
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(ROOT, "examples", "c_demo", "demo.c")
        subprocess.run(["sdcc", "-mmcs51", "--debug", "-Wl-j", "-o", os.path.join(work, "demo.ihx"), source],
                       cwd=work, check=True, capture_output=True)
        for extension, reader in SYMBOL_READERS.items():
            with open(os.path.join(work, "demo." + extension), "rb") as f:
                lines = f.read().splitlines(keepends=True)
            # The 8052 header's SFR records are most of a .cdb: the program's own records are kept whole.
            if extension == "cdb":
                lines = [l for l in lines if not re.match(rb"^[SL]:G\$[A-Z][A-Z0-9_]*\$0_0\$0[(:]", l)] + lines[:40]
            seeds[f"demo-{extension}"] = bytes([reader]) + b"".join(lines[:400])
        # The assembler's own table, in columns, with labels in absolute areas of each kind.
        areas = os.path.join(ROOT, "tests", "symbols", "fixtures", "areas.asm")
        subprocess.run(["sdas8051", "-plosgff", os.path.join(work, "areas.rel"), areas],
                       cwd=work, check=True, capture_output=True)
        with open(os.path.join(work, "areas.sym"), "rb") as f:
            seeds["sdas-areas-sym"] = bytes([SYMBOL_READERS["sym"]]) + f.read()
    broken = {
        "cdb-empty-registers": b"S:Lm.f$x$1_0$1({2}SI:S),R,0,0,[]\nS:Lm.f$y$1_0$1({2}SI:S),R,0,0,[r9,,]\n",
        "cdb-no-partner": b"L:G$lonely$0_0$0:30\nL:XG$f$0$0:50\nF:G$g$0_0$0({2}DF,SV:S),C,0,0,0,0,0\n",
        "cdb-unknown-types": b"S:G$a$0_0$0({2}QX,SI:S),E,0,0\nS:G$b$0_0$0({99999999999}SC:U),E,0,0\n",
        "cdb-deep-parens": b"S:G$a$0_0$0(" + b"(" * 200 + b"{1}SC:U" + b")" * 200 + b"),E,0,0\n",
        "cdb-struct": b"T:Fm$s[({0}S:S$a$0_0$0({1}SB0$3:U),Z,0,0)({0}S:S$b$0_0$0({3}DG,STs:S),Z,0,0)]\n",
        "cdb-lines": b"L:G$f$0$0:10\nL:XG$f$0$0:20\nL:C$a.c$1$1_0$1:10\nL:C$a.c$2$1_0$1:18\nL:C$$$$:5\n",
    }
    for name, text in broken.items():
        seeds[name] = bytes([0]) + text
    seeds["rst-markers"] = bytes([1]) + b"".join(
        b"                                    %3d \t.area CSEG    (CODE)\n" % 1 if i == 0 else
        b"                                    %3d ;\tx.c:%d: y\n      %06X 00            [12]  %3d \tnop\n" % (i, i, i, i)
        for i in range(40))
    for name, data in seeds.items():
        write("fuzz_symbols", name, data)


# --- fuzz_expressions ------------------------------------------------------
# The expression, then a NUL and a .cdb (none: the target's own small program).
def expressions_seeds():
    seeds = {
        "members": b"pt.next->next->y + pt.x * 2",
        "elements": b"table[1] - *(xp + 1) + 2[table]",
        "casts": b"((struct point __idata *)0x30)->b + (unsigned char)(long)r",
        "pointers": b"&table[3] - xp == 2 && !(int *)0",
        "memories": b"xdata[0x110] + code[0] + [R0 + 0x30] + sfr[0xE0] + idata[0xFF]",
        "registers": b"R7 * 256 + R6 + A + B + PSW + SP + DPTR + DPL + DPH + PC",
        "arithmetic": b"(-7 / 2 % 3 << 4 >> 1 | 0x0F & ~0 ^ 0xFFFFFFFFu) < 'a' >= 1L != 0b1",
        "floats": b"f * 2 / 3 - 1 > (float)r",
        "errors": b"*r + pt.z + nosuch + table[f] + 1 / 0 + (struct nosuch *)0",
        "deep": b"(" * 300 + b"1" + b")" * 300,
        "own-program": b"s.a + *s.b\0M:m\nT:Fm$s[({0}S:S$a$0_0$0({1}SB0$3:U),Z,0,0)({0}S:S$b$0_0$0({3}DG,STs:S),Z,0,0)]\n"
                       b"S:G$s$0_0$0({3}STs:S),E,0,0\nL:G$s$0_0$0:8\n",
    }
    for name, data in seeds.items():
        write("fuzz_expressions", name, data)


def clear_written_seeds():
    """Removes the seeds this script writes, keeping the found-* inputs."""
    for folder, _, files in os.walk(SEEDS):
        for name in files:
            if not name.startswith("found-"):
                os.remove(os.path.join(folder, name))


if __name__ == "__main__":
    clear_written_seeds()
    execution_seeds()
    loader_seeds()
    key_decoder_seeds()
    symbols_seeds()
    expressions_seeds()
