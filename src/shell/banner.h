#pragma once
#include <array>
#include <string_view>

#include "console/console.h"
#include "version.h"

namespace tarno {

inline constexpr std::array<std::string_view, 7> bannerLines{{
    ">>> TARNO <<<",
    "",
    "A PC based 8051/52 simulator.",
    "",
    releaseLine,
    "",
    "Use: TARNO [filename] [/Hardware[:baud] /Mono /Overlay /Reset /Swapcom]",
}};

// A full-screen window with each banner line centred in its interior.
WindowHandle openBanner(Console& console);

// Up to 100 passes of a key test and a 100 ms pause, about eleven seconds of
// the banner being visible. A key ends the wait and is dropped, so it never
// reaches the command loop.
void bannerWait(Console& console);

}  // namespace tarno
