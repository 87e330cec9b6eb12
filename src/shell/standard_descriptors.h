#pragma once

namespace tarno {

// Puts /dev/null on each of standard input, output and error that is closed,
// so that no device or file opened later takes its number: the program's
// serial output would go down the hardware link, or the link's answers be
// read as serial input. The null device stands read-only on every one of
// them, so that output sent to a closed descriptor still fails (EBADF) and
// is reported, instead of vanishing. False when one could not be held.
bool holdStandardDescriptors();

}  // namespace tarno
