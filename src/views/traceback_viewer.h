#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include "console/console.h"
#include "console/key_bindings.h"
#include "console/keys.h"
#include "cpu/state.h"
#include "views/view_context.h"

namespace tarno {

// How many instructions back from now the traceback viewer stands: 0 is the
// current PC, 1 the instruction executed last, 4095 the oldest still held.
using TracePosition = uint16_t;
inline constexpr TracePosition oldestTracePosition = TraceBuffer::size - 1;
inline constexpr TracePosition tracePageStep = 50;

// The viewer's pop-up, with its border: 24 by 1 inside.
inline constexpr int traceWindowX = 51, traceWindowY = 14, traceWindowWidth = 26, traceWindowHeight = 3;

enum class TracebackAction : uint8_t {
    Leave,
    ShowHelp,
    SetPosition,
    SearchBackward,
    SearchForward,
    Previous,
    Next,
    PageBack,
    PageOn,
    Oldest,
    Newest,
};

// The keys of the "Traceback commands" help page, and F1 that shows it.
inline constexpr std::array<KeyBinding<TracebackAction>, 11> tracebackKeys{{
    {key::Esc, TracebackAction::Leave},
    {key::F1, TracebackAction::ShowHelp},
    {key::F2, TracebackAction::SetPosition},
    {key::F3, TracebackAction::SearchBackward},
    {key::F4, TracebackAction::SearchForward},
    {key::Up, TracebackAction::Previous},
    {key::Down, TracebackAction::Next},
    {key::PgUp, TracebackAction::PageBack},
    {key::PgDn, TracebackAction::PageOn},
    {key::Home, TracebackAction::Oldest},
    {key::End, TracebackAction::Newest},
}};

// The recorded address at a position.
constexpr uint16_t tracedAddress(const TraceBuffer& trace, TracePosition position) {
    return trace.entries[static_cast<std::size_t>((trace.next - position) & (TraceBuffer::size - 1))];
}

// Puts the PC into the slot the next instruction will use, without moving
// next, so that position 0 holds it. That instruction records the same there.
inline void recordCurrentPc(TraceBuffer& trace, uint16_t pc) { trace.entries[trace.next] = pc; }

// Up, Down, PgUp, PgDn, Home and End move within 0-4095; any other key keeps the position.
TracePosition moveTracePosition(TracePosition position, KeyCode key);

// The nearest other position that recorded the address, earlier in time
// (higher positions) or later (lower ones); the search stops at either end.
std::optional<TracePosition> searchTraceBackward(const TraceBuffer& trace, TracePosition from, uint16_t address);
std::optional<TracePosition> searchTraceForward(const TraceBuffer& trace, TracePosition from, uint16_t address);

// The viewer's one line of text.
void drawTracePosition(Console& console, WindowHandle window, TracePosition position);

// T: walks the trace buffer with the code window following the position's
// address; Esc puts the PC back and redraws the code window.
void viewTraceback(ViewContext& view);

}  // namespace tarno
