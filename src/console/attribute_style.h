#pragma once
#include <cstdint>

namespace tarno {

// How a terminal shows a PC text attribute (background in the high nibble,
// foreground in the low).
struct AttributeStyle {
    // ANSI colour numbers 0-7, or 8-15 for the bright ones; -1 on a monochrome display.
    int foreground = -1;
    int background = -1;
    bool bold = false;
    bool underline = false;
    bool reverse = false;
    friend bool operator==(const AttributeStyle&, const AttributeStyle&) = default;
};

// With sixteen colours every nibble keeps its brightness; with eight, bright
// text is shown bold and a bright background loses its brightness (it never
// blinks).
AttributeStyle colourStyle(uint8_t attr, bool sixteenColours);

// The monochrome adapter's reading: 0x07 normal, 0x70 reverse (any background
// lighter than the text), blue on black (0x01) underlined, bright text bold.
AttributeStyle monochromeStyle(uint8_t attr);

}  // namespace tarno
