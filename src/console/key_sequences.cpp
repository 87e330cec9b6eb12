/*
 * Lists the escape sequences known from the start and the key each one gives. KeyDecoder copies
 * the list into its own table when it is constructed, and sequences added later replace or extend
 * that copy, not this data. Several sequences may lead to the same key, because terminals and
 * their modes differ.
 */
#include <array>

#include "console/key_decoder.h"

namespace tarno {

namespace {

using namespace std::string_view_literals;

// The constructor copies these entries without the checks of addSequence, so each must itself
// start with Esc and stay within longestKeySequence. No entry is the beginning of another; if one
// were, its key would be held back until the wait for more bytes had run out. The array takes its
// size from the list, so a new entry needs no count changed. In a literal, \x1b must not be
// followed directly by a hexadecimal digit, which would be read as part of the escape.
constexpr std::array sequences{
    // Cursor keys: normal and application mode (xterm, VT220, tmux, screen).
    KeySequence{"\x1b[A"sv, key::Up},      KeySequence{"\x1b[B"sv, key::Down},
    KeySequence{"\x1b[C"sv, key::Right},   KeySequence{"\x1b[D"sv, key::Left},
    KeySequence{"\x1bOA"sv, key::Up},      KeySequence{"\x1bOB"sv, key::Down},
    KeySequence{"\x1bOC"sv, key::Right},   KeySequence{"\x1bOD"sv, key::Left},
    // Home and End: xterm, VT220/Linux console/tmux/screen, rxvt.
    KeySequence{"\x1b[H"sv, key::Home},    KeySequence{"\x1b[F"sv, key::End},
    KeySequence{"\x1bOH"sv, key::Home},    KeySequence{"\x1bOF"sv, key::End},
    KeySequence{"\x1b[1~"sv, key::Home},   KeySequence{"\x1b[4~"sv, key::End},
    KeySequence{"\x1b[7~"sv, key::Home},   KeySequence{"\x1b[8~"sv, key::End},
    KeySequence{"\x1b[2~"sv, key::Ins},    KeySequence{"\x1b[3~"sv, key::Del},
    KeySequence{"\x1b[5~"sv, key::PgUp},   KeySequence{"\x1b[6~"sv, key::PgDn},
    // F1-F4: xterm (SS3), VT220/rxvt, Linux console; F5 of the Linux console.
    KeySequence{"\x1bOP"sv, key::F1},      KeySequence{"\x1bOQ"sv, key::F2},
    KeySequence{"\x1bOR"sv, key::F3},      KeySequence{"\x1bOS"sv, key::F4},
    KeySequence{"\x1b[11~"sv, key::F1},    KeySequence{"\x1b[12~"sv, key::F2},
    KeySequence{"\x1b[13~"sv, key::F3},    KeySequence{"\x1b[14~"sv, key::F4},
    KeySequence{"\x1b[[A"sv, key::F1},     KeySequence{"\x1b[[B"sv, key::F2},
    KeySequence{"\x1b[[C"sv, key::F3},     KeySequence{"\x1b[[D"sv, key::F4},
    KeySequence{"\x1b[[E"sv, key::F5},
    KeySequence{"\x1b[15~"sv, key::F5},    KeySequence{"\x1b[17~"sv, key::F6},
    KeySequence{"\x1b[18~"sv, key::F7},    KeySequence{"\x1b[19~"sv, key::F8},
    KeySequence{"\x1b[20~"sv, key::F9},    KeySequence{"\x1b[21~"sv, key::F10},
    // Ctrl with the modifier parameter 5 (xterm, tmux, screen).
    KeySequence{"\x1b[5;5~"sv, key::CtrlPgUp},  KeySequence{"\x1b[6;5~"sv, key::CtrlPgDn},
    KeySequence{"\x1b[1;5H"sv, key::CtrlHome},  KeySequence{"\x1b[1;5F"sv, key::CtrlEnd},
    KeySequence{"\x1b[1;5~"sv, key::CtrlHome},  KeySequence{"\x1b[4;5~"sv, key::CtrlEnd},
    KeySequence{"\x1b[7;5~"sv, key::CtrlHome},  KeySequence{"\x1b[8;5~"sv, key::CtrlEnd},
    KeySequence{"\x1b[1;5D"sv, key::CtrlLeft},  KeySequence{"\x1b[1;5C"sv, key::CtrlRight},
    // rxvt's Ctrl forms.
    KeySequence{"\x1b[5^"sv, key::CtrlPgUp},    KeySequence{"\x1b[6^"sv, key::CtrlPgDn},
    KeySequence{"\x1b[7^"sv, key::CtrlHome},    KeySequence{"\x1b[8^"sv, key::CtrlEnd},
    KeySequence{"\x1bOd"sv, key::CtrlLeft},     KeySequence{"\x1bOc"sv, key::CtrlRight},
    // Keypad in application mode; in numeric mode + and - arrive as characters.
    KeySequence{"\x1bOk"sv, key::KeypadPlus},   KeySequence{"\x1bOm"sv, key::KeypadMinus},
    KeySequence{"\x1bOM"sv, key::Enter},
};

}  // namespace

// The span refers to static data, so it stays valid for the whole run and callers need not copy
// it.
std::span<const KeySequence> builtinKeySequences() { return sequences; }

}  // namespace tarno
