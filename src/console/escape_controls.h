#pragma once
#include <string>
#include <string_view>

namespace tarno {

// Text that came from outside (a command-line argument, a line of a file, a
// file or device name) as a message may show it: every byte that a terminal
// or the message window would take as a control rather than a character is
// written as an escape, so that an argument holding ESC [2J cannot clear the
// user's screen, nor a BEL or a CR in a file name garble the message window.
// Tab, line feed and carriage return become \t, \n and \r; the other C0
// controls, DEL and the C1 controls (U+0080-U+009F as UTF-8) \xHH, byte by
// byte, in upper case like all the system's hexadecimal; a backslash \\, so
// that an escape read back is never the text itself. Every other UTF-8
// character stays as it is (prüf.hex), and so does a byte that begins no
// valid character: no terminal that speaks UTF-8 acts on one, and the
// message window shows it as ?.
std::string escapeControls(std::string_view text);

// The same for a text of several lines (a report, a trace): each line
// escaped, the line feeds between them kept.
std::string escapeControlsInLines(std::string_view text);

}  // namespace tarno
