#include "views/traceback_viewer.h"

namespace tarno {

TracePosition moveTracePosition(TracePosition position, KeyCode key) {
    switch (key) {
        case key::Up: return position < oldestTracePosition ? position + 1 : position;
        case key::Down: return position > 0 ? position - 1 : position;
        case key::PgUp:
            return position < oldestTracePosition - tracePageStep ? position + tracePageStep : oldestTracePosition;
        case key::PgDn: return position > tracePageStep ? position - tracePageStep : 0;
        case key::Home: return oldestTracePosition;
        case key::End: return 0;
        default: return position;
    }
}

std::optional<TracePosition> searchTraceBackward(const TraceBuffer& trace, TracePosition from, uint16_t address) {
    for (unsigned p = from + 1u; p <= oldestTracePosition; ++p) {
        if (tracedAddress(trace, static_cast<TracePosition>(p)) == address) return static_cast<TracePosition>(p);
    }
    return std::nullopt;
}

std::optional<TracePosition> searchTraceForward(const TraceBuffer& trace, TracePosition from, uint16_t address) {
    for (unsigned p = from; p-- > 0;) {
        if (tracedAddress(trace, static_cast<TracePosition>(p)) == address) return static_cast<TracePosition>(p);
    }
    return std::nullopt;
}

void drawTracePosition(Console& console, WindowHandle window, TracePosition position) {
    console.gotoXY(0, 0, window);
    console.printWindow(window, "Traceback position: %4u", unsigned{position});
}

}  // namespace tarno
