#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "cpu/sfr_addresses.h"
#include "cpu/timed_state.h"

namespace tarno {

class SerialPortAccess;
class HardwareLinkAccess;

// The registers that do not live in a memory array. Complete between runs.
struct CpuState {
    uint8_t a = 0x00;
    uint8_t b = 0x00;
    uint8_t psw = 0x00;   // CY AC F0 RS1 RS0 OV - P
    uint8_t sp = 0x07;
    uint16_t dptr = 0x0000;
    uint16_t pc = 0x0000;
    bool operator==(const CpuState&) const = default;
};

// CY, AC and OV while a run is in progress; PSW's copies of them are stale then.
struct ArithmeticFlags {
    bool cy = false;
    bool ac = false;
    bool ov = false;
    bool operator==(const ArithmeticFlags&) const = default;
};

using InternalRam = std::array<uint8_t, 256>;

// One byte for each direct address 0x80-0xFF.
struct SfrFile {
    std::array<uint8_t, 128> bytes{};
    uint8_t& at(uint8_t address) { return bytes[static_cast<uint8_t>(address - 0x80)]; }
    uint8_t at(uint8_t address) const { return bytes[static_cast<uint8_t>(address - 0x80)]; }
};

using MemoryBlock = std::array<uint8_t, 0x10000>;

// Program memory and three bytes past FFFF, the run loop's wrap sentinel
// (the wrap, on its page in run_loop.cpp).
struct ProgramStore {
    MemoryBlock bytes{};
    std::array<uint8_t, 3> pastTheEnd{0xA5, 0xA5, 0xA5};
};

// The PCs of the last 4096 instructions begun.
struct TraceBuffer {
    static constexpr std::size_t size = 4096;
    std::array<uint16_t, size> entries{};
    uint16_t next = 0;
};

// Notifications from beginRun and endRun to run control.
struct RunHooks {
    std::function<void()> onBeginRun;
    std::function<void()> onEndRun;
    // Serves an armed key request before an instruction; false answers stop.
    std::function<bool()> keyboardPoll;
};

// The one simulated processor: registers, memories, trace, and the switches
// the operand paths consult.
struct Machine {
    explicit Machine(bool overlapped = false);
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    CpuState cpu;
    ArithmeticFlags flags;
    InternalRam iram{};
    SfrFile sfr;
    TraceBuffer trace;
    // Cycles, timers, pins, serial line and interrupt state of timed mode (off by default).
    TimedState timed;

    // Program memory lies in the record itself (run_loop.cpp: the registers).
    ProgramStore programStore;
    std::unique_ptr<MemoryBlock> dataBlock;  // empty when code and data overlap
    MemoryBlock* program;                    // ProgramMemory: always programStore.bytes
    MemoryBlock* external;                   // ExternalData: programStore.bytes too when overlapped

    SerialPortAccess* serial = nullptr;      // null: no port, SCON and SBUF plain bytes, output dropped
    HardwareLinkAccess* link = nullptr;
    bool hardwareEmulation = false;

    // Armed asynchronously by the keyboard notice; tested before each instruction.
    std::atomic<bool> keyRequest{false};
    // Set with keyRequest by a serial device that failed in the middle of an
    // instruction: the run ends before the next one. A loop of single steps
    // (animation) finds it still set after the step. Cleared by beginRun.
    bool endRunRequest = false;
    RunHooks hooks;

    bool overlapped() const { return dataBlock == nullptr; }
};

// Memories cleared, ports FF, registers and trace at their start-up values.
void resetProcessor(Machine& m);

// Ends the run in progress before its next instruction (a device it talks to failed).
void requestRunEnd(Machine& m);

// Bracket every step and run: flags out of PSW on the way in, PSW composed on the way out.
void beginRun(Machine& m);
void endRun(Machine& m);

}  // namespace tarno
