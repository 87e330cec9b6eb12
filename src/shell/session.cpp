#include "shell/session.h"

#include "shell/history_commands.h"

namespace tarno {

Session::Session(Terminal& terminal, const CommandLine& commandLine)
    : console(terminal),
      options(commandLine.startup),
      link(commandLine.link),
      currentFileName(commandLine.fileName),
      serialLinks(commandLine.com, commandLine.link) {}

ViewContext Session::view() {
    return ViewContext{console, *machine, *styles, windows, positions, breakpoints,
                       [this](MemorySpace space, uint16_t address) { return lastWriterAnswer(*this, space, address); }};
}

}  // namespace tarno
