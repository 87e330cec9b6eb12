/*
 * Builds the session from the command line, with the machine left empty until start-up makes it,
 * and gathers the session's parts into the context the views draw from.
 */
#include "shell/session.h"

#include "shell/history_commands.h"

namespace tarno {

Session::Session(Terminal& terminal, const CommandLine& commandLine)
    : console(terminal),
      options(commandLine.startup),
      link(commandLine.link),
      currentFileName(commandLine.fileName),
      serialLinks(commandLine.com, commandLine.link),
      symbolsFile(commandLine.symbolsFile) {}

ViewContext Session::view() {
    // The sources are read beside the symbol file they came with.
    if (symbols) sources.followSymbolFile(symbols->source);
    // The machine must exist here, and the callback keeps this session's address.
    return ViewContext{console, *machine, *styles, windows, positions, breakpoints,
                       symbols ? &*symbols : nullptr, &sources,
                       [this](MemorySpace space, uint16_t address) { return lastWriterAnswer(*this, space, address); }};
}

}  // namespace tarno
