/*
 * Translates PC text attribute bytes into terminal styles, by colour number or, for a monochrome
 * display, by bold, underline and reverse alone. The two readings are independent and keep no
 * state.
 */
#include "console/attribute_style.h"

#include <array>

namespace tarno {

namespace {

// The PC numbers its colours blue, green, red (bits 0, 1, 2); ANSI numbers
// them red, green, blue.
constexpr std::array<int, 8> pcToAnsi{0, 4, 2, 6, 1, 5, 3, 7};

// Bit 3 is the brightness. Yellow text, 0x0E, has colour bits 6, which map to 3, giving 11 with
// sixteen colours and 3 with eight, where colourStyle adds bold.
int ansiColour(int pcColour, bool keepBright) {
    const int base = pcToAnsi[static_cast<std::size_t>(pcColour & 7)];
    return keepBright && (pcColour & 8) ? base + 8 : base;
}

}  // namespace

AttributeStyle colourStyle(uint8_t attr, bool sixteenColours) {
    AttributeStyle style;
    style.foreground = ansiColour(attr & 0x0F, sixteenColours);
    style.background = ansiColour(attr >> 4, sixteenColours);
    style.bold = !sixteenColours && (attr & 0x08) != 0;
    return style;
}

AttributeStyle monochromeStyle(uint8_t attr) {
    AttributeStyle style;
    // Both masks leave out the top bit of their nibble, so 0x09 still counts as blue on black and
    // comes out underlined and bold.
    const int fg = attr & 0x07, bg = (attr >> 4) & 0x07;
    if (fg == 1 && bg == 0) style.underline = true;
    else if (bg > fg) style.reverse = true;
    style.bold = (attr & 0x08) != 0;
    return style;
}

}  // namespace tarno
