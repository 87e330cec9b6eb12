#include "shell/session.h"

namespace tarno {

Session::Session(Terminal& terminal, const CommandLine& commandLine)
    : console(terminal),
      options(commandLine.startup),
      link(commandLine.link),
      currentFileName(commandLine.fileName),
      serialLinks(commandLine.com, commandLine.link),
      symbolsFile(commandLine.symbolsFile) {}

ViewContext Session::view() {
    return ViewContext{console, *machine, *styles, windows, positions, breakpoints, symbols ? &*symbols : nullptr};
}

}  // namespace tarno
