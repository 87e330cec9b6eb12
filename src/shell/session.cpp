#include "shell/session.h"

namespace tarno {

Session::Session(Terminal& terminal, const CommandLine& commandLine)
    : console(terminal),
      options(commandLine.startup),
      link(commandLine.link),
      currentFileName(commandLine.fileName),
      serialLinks(commandLine.com, commandLine.link) {}

ViewContext Session::view() {
    return ViewContext{console, *machine, *styles, windows, positions, breakpoints};
}

}  // namespace tarno
