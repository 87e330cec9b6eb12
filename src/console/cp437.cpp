/*
 * Converts between code page 437, Unicode, UTF-8 and plain ASCII. The glyph table is the base for
 * both Unicode directions: cp437ToUtf8 indexes it, and cp437FromUnicode searches its upper half.
 * utf8ToCp437 takes text apart with utf8Front, one character at a time, and looks each one up. The
 * ASCII fallbacks do not use that table: line-drawing codes are reduced to the arms they have, and
 * other codes outside printable ASCII go through fixed strings or a switch.
 */
#include "console/cp437.h"

namespace tarno {

// Indexed by the code itself, so the order and the count of 256 must hold. Entries 01-1F and 7F
// are the pictures shown for those codes; the text conversions below pass codes under 0x80 through
// unchanged and do not use them.
const std::array<char32_t, 256> cp437Glyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// The coarser of the two ASCII fallbacks: an accented letter such as 0x82 becomes '.', where
// cp437NearestAscii gives 'e'.
char cp437ToAscii(uint8_t code) {
    if (code >= 0x20 && code < 0x7F) return static_cast<char>(code);
    switch (code) {
    case 0xC4: case 0xC1: case 0xC2:
        return '-';
    case 0xCD: case 0xCA: case 0xCB: case 0xCF: case 0xD1:
        return '=';
    case 0xB3: case 0xBA:
        return '|';
    case 0xDA: case 0xBF: case 0xC0: case 0xD9: case 0xC9: case 0xBB: case 0xC8: case 0xBC:
    case 0xD5: case 0xB8: case 0xD4: case 0xBE: case 0xD6: case 0xB7: case 0xD3: case 0xBD:
    case 0xC3: case 0xB4: case 0xC5: case 0xCC: case 0xB9: case 0xCE:
        return '+';
    case 0xB0: case 0xB1: case 0xB2: case 0xDB: case 0xDC: case 0xDD: case 0xDE: case 0xDF:
        return '#';
    case 0x00: case 0xFF:
        return ' ';
    default:
        return '.';
    }
}

namespace {

// Up, Down, Left, Right as "UDLR" letters per line-drawing code B3-DA.
constexpr std::array<std::string_view, 0xDA - 0xB3 + 1> boxShapes{
    "UD",  "UDL", "UDL", "UDL", "DL",  "DL",  "UDL", "UD",   // B3-BA
    "DL",  "UL",  "UL",  "UL",  "DL",  "UR",  "ULR", "DLR",  // BB-C2
    "UDR", "LR",  "UDLR", "UDR", "UDR", "UR",  "DR",  "ULR", // C3-CA
    "DLR", "UDR", "LR",  "UDLR", "ULR", "ULR", "DLR", "DLR", // CB-D2
    "UR",  "UR",  "DR",  "DR",  "UDLR", "UDLR", "UL", "DR",  // D3-DA
};

// Nearest ASCII of the codes 00-1F, 7F and 80-FF; line drawing (B3-DA) is
// derived from its arms.
constexpr std::string_view lowNearest = " oo*****#o#oodd*><|!PS_|^v><L-^v";
// Each row must keep 16 characters, as the index is code - 0x80. The entries for B3-DA only hold
// the places, since cp437NearestAscii answers those codes from their arms.
constexpr std::string_view highNearest =
    "CueaaaaceeeiiiAA"   // 80
    "EaAooouuyOUcLYPf"   // 90
    "aiounNao?--%%!<>"   // A0
    "###|++++++|+++++"   // B0
    "+++++-++++++++=+"   // C0
    "+++++++++++#####"   // D0
    "aBGpSsutFOOd8fen"   // E0
    "=+><()/~o..vn2# ";  // F0

}  // namespace

// Gives a set of boxArm bits, or 0 for a code that is not line drawing. Each code from B3 to DA
// has at least two arms, so callers can use 0 as the test. For example, 0xC0 is "UR", giving Up
// and Right.
uint8_t cp437BoxArms(uint8_t code) {
    if (code < 0xB3 || code > 0xDA) return 0;
    uint8_t arms = 0;
    for (const char side : boxShapes[code - 0xB3]) {
        arms |= side == 'U' ? boxArm::Up : side == 'D' ? boxArm::Down : side == 'L' ? boxArm::Left : boxArm::Right;
    }
    return arms;
}

char cp437NearestAscii(uint8_t code) {
    if (code >= 0x20 && code < 0x7F) return static_cast<char>(code);
    if (code == 0x7F) return '^';
    if (code < 0x20) return lowNearest[code];
    if (const uint8_t arms = cp437BoxArms(code)) {
        // Arms do not tell single lines from double ones, so the double horizontal 0xCD is picked
        // out by its code. Corners, tees and crossings all end as '+'.
        if (arms == (boxArm::Left | boxArm::Right)) return code == 0xCD ? '=' : '-';
        if (arms == (boxArm::Up | boxArm::Down)) return '|';
        return '+';
    }
    return highNearest[code - 0x80];
}

// Gives -1 when the code page lacks the character. Values below 0x80 are returned as they are, so
// the search starts at 0x80; the pictures of the low codes, such as U+263A, are therefore not
// found.
int cp437FromUnicode(char32_t c) {
    if (c < 0x80) return static_cast<int>(c);
    for (int code = 0x80; code < 0x100; ++code) {
        if (cp437Glyphs[static_cast<std::size_t>(code)] == c) return code;
    }
    return -1;
}

// Decodes the first character and the number of bytes it takes. The text must not be empty, as its
// first byte is read at once. Malformed input gives a default Utf8Character, which utf8ToCp437
// recognises by its negative code point.
Utf8Character utf8Front(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = 0;
    int32_t value = 0;
    int32_t least = 0;  // smaller values are over-long forms
    // The leads C0 and C1 are left out because they could only begin over-long forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, least = 0x10000;
    } else {
        return {};
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (text.size() < length) return {};
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b & 0xC0) != 0x80) return {};
        // Each continuation byte adds six bits: C3 A9 starts with 3 and gives 3 * 64 + 0x29 =
        // 0xE9.
        value = (value << 6) | (b & 0x3F);
    }
    // The lead byte alone does not rule these out: E0 80 80 decodes to 0, below 0x800, and F4 90
    // 80 80 to 0x110000, above the last code point. Surrogates are not characters in UTF-8 either.
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {};
    return {value, length};
}

std::string utf8ToCp437(std::string_view text) {
    std::string out;
    // Each round takes at least one byte and adds exactly one, so the result is not longer than
    // the input.
    out.reserve(text.size());
    while (!text.empty()) {
        const Utf8Character c = utf8Front(text);
        const int code = c.codePoint < 0 ? -1 : cp437FromUnicode(static_cast<char32_t>(c.codePoint));
        out += code < 0 ? '?' : static_cast<char>(code);
        // The loop ends only if the length is at least 1 for malformed input too, so the default
        // Utf8Character must keep that.
        text.remove_prefix(c.length);
    }
    return out;
}

// The reverse of cp437FromUnicode, with the result encoded as UTF-8. Three bytes are enough, since
// the table holds nothing above 0xFFFF: 0x82 is U+00E9 and gives C3 A9, and 0xC4 is U+2500 and
// gives E2 94 80.
std::string cp437ToUtf8(uint8_t code) {
    // Codes below 0x80 skip the table, so that a control code such as a line feed stays itself and
    // does not become a picture.
    const char32_t c = code < 0x80 ? code : cp437Glyphs[code];
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

}  // namespace tarno
