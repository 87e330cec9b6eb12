/*
 * Fills the code window's rows in its two C modes and writes the mode into the top border. Mixed
 * mode walks program memory one instruction at a time and puts a C line's row before the
 * instruction it begins at; source mode works from the line record found for the pc. Drawing the
 * mixed rows and testing whether the pc is among them share one layout walk, so the two agree on
 * what fits. The row code and the source title dereference view.symbols without a check, so the
 * mode has to come from shownCodeMode first.
 */
#include "views/source_view.h"

#include <algorithm>
#include <cstdio>

#include "console/screen_area.h"
#include "cpu/breakpoint_table.h"
#include "cpu/opcode_table.h"
#include "views/code_line.h"
#include "views/code_window.h"

namespace tarno {
namespace {

constexpr int rowWidth = 41;
// The pc's line stands this many rows from the top when the file allows.
constexpr int linesAbovePc = 5;
constexpr uint8_t titleAttribute = 0x70;

std::string fitted(std::string text) {
    text.resize(rowWidth, ' ');
    return text;
}

// The row is padded to the full width, so a short text wipes what an earlier draw left and the
// reverse bar spans the line. The attribute stays in the window's record, which is why each row
// sets it again.
void putRow(ViewContext& view, int row, const std::string& text, bool highlighted) {
    Console& console = view.console;
    const WindowHandle window = view.windows.code;
    const WindowStyle normal = view.styles[WindowRole::Code];
    console.gotoXY(0, row, window);
    console.record(window).attribute = static_cast<uint8_t>(highlighted ? reverseAttribute(normal) : normal);
    console.putString(fitted(text), window);
}

// One C line can own several separate addresses, as a for loop does; a breakpoint at one of them
// is enough.
bool lineHasBreakpoint(const ViewContext& view, const std::string& file, uint32_t line) {
    for (const uint16_t address : addressesOfLine(*view.symbols, file, line)) {
        if (isBreakpoint(view.breakpoints, address)) return true;
    }
    return false;
}

// The rows of the mixed mode from start, by what each one is: a C line or
// the instruction at an address.
template <typename Row>
void layOutMixedRows(const ViewContext& view, uint16_t start, Row&& row) {
    const MemoryBlock& program = *view.machine.program;
    uint16_t address = start;
    int shown = 0;
    while (shown < codeWindowLines) {
        if (const CLine* line = lineStartingAt(*view.symbols, address)) {
            row(shown++, line, address);
            // A C line on the last row leaves no room for its instruction, which is then not laid
            // out at all.
            if (shown == codeWindowLines) break;
        }
        row(shown++, nullptr, address);
        // The cast wraps the address past 0xFFFF to the start of memory.
        address = static_cast<uint16_t>(address + opcodeFacts(program[address]).length);
    }
}

}  // namespace

CodeViewMode shownCodeMode(const ViewContext& view) {
    if (!view.symbols || view.symbols->cLines.empty()) return CodeViewMode::Disassembly;
    return view.positions.codeMode;
}

// This is a binary search, so cLines must be sorted by address.
const CLine* lineStartingAt(const ProgramSymbols& symbols, uint16_t address) {
    const auto& lines = symbols.cLines;
    const auto at = std::lower_bound(lines.begin(), lines.end(), address,
                                     [](const CLine& line, uint16_t a) { return line.address < a; });
    if (at == lines.end() || at->address != address) return nullptr;
    // Several lines can begin at one address; the last of them has the code.
    auto last = at;
    while (std::next(last) != lines.end() && std::next(last)->address == address) ++last;
    return &*last;
}

std::string mixedLineRow(const CLine& line, const std::vector<std::string>* text) {
    std::string row(1, ';');
    row.append(std::to_string(line.line)).push_back(':');
    // Lines count from 1, and a record may name one past the end of the text; then, or without
    // text, the row is just ";27:".
    if (text && line.line >= 1 && line.line <= text->size()) {
        const std::string& source = (*text)[line.line - 1];
        const auto first = source.find_first_not_of(' ');
        if (first != std::string::npos) row.append(1, ' ').append(source, first);
    }
    return row.substr(0, rowWidth);
}

std::string sourceRow(uint32_t number, std::string_view text, bool marked) {
    char head[16];
    std::snprintf(head, sizeof head, "%4u  ", static_cast<unsigned>(number % 10000));
    std::string row = head;
    row += text.substr(0, rowWidth - 1 - row.size());
    row.resize(rowWidth - 1, ' ');
    row += marked ? '*' : ' ';
    return row;
}

void drawMixedRows(ViewContext& view) {
    const MemoryBlock& program = *view.machine.program;
    layOutMixedRows(view, view.positions.codeWindowStart, [&](int row, const CLine* line, uint16_t address) {
        if (line) {
            const auto* text = view.sources ? view.sources->lines(line->file) : nullptr;
            putRow(view, row, mixedLineRow(*line, text), false);
            return;
        }
        // C rows have returned by now, so the last instruction row leaves its address here.
        view.positions.codeWindowLast = address;
        putRow(view, row, codeLine(program, address, isBreakpoint(view.breakpoints, address), view.symbols).text,
               address == view.machine.cpu.pc);
    });
}

bool mixedRowsShow(const ViewContext& view, uint16_t start, uint16_t pc) {
    bool shown = false;
    // C rows do not count: the pc's C line can take the last row while its instruction is cut off.
    layOutMixedRows(view, start, [&](int, const CLine* line, uint16_t address) { shown |= !line && address == pc; });
    return shown;
}

bool drawSourceRows(ViewContext& view) {
    const CLine* at = lineAt(*view.symbols, view.machine.cpu.pc);
    if (!at || !view.sources) return false;
    const std::vector<std::string>* text = view.sources->lines(at->file);
    if (!text) return false;
    const auto count = static_cast<int64_t>(text->size());
    const int64_t pcLine = at->line;
    const int64_t first = std::max<int64_t>(1, std::min<int64_t>(pcLine - linesAbovePc, count - codeWindowLines + 1));
    for (int row = 0; row < codeWindowLines; ++row) {
        const int64_t number = first + row;
        if (number > count) {
            putRow(view, row, "", false);
            continue;
        }
        const auto line = static_cast<uint32_t>(number);
        putRow(view, row, sourceRow(line, (*text)[line - 1], lineHasBreakpoint(view, at->file, line)), number == pcLine);
    }
    return true;
}

std::string codeWindowTitle(const ViewContext& view, CodeViewMode shown, bool sourceShown) {
    switch (shown) {
        case CodeViewMode::Mixed: return "Mixed";
        case CodeViewMode::Source: {
            const CLine* at = lineAt(*view.symbols, view.machine.cpu.pc);
            if (!at) return "Source: no C line here";
            if (!sourceShown) return "Source: " + at->file + " not read";
            std::string title = "Source ";
            title.append(at->file).append(1, ':').append(std::to_string(at->line));
            return title;
        }
        case CodeViewMode::Disassembly: break;
    }
    return "";
}

void drawCodeWindowTitle(ViewContext& view, std::string_view title) {
    const WindowRecord& w = view.console.record(view.windows.code);
    const auto glyphs = borderGlyphs(w.options);
    if (!glyphs) return;
    Screen& screen = view.console.screen();
    const auto attr = static_cast<uint8_t>(view.styles[WindowRole::Code]);
    // The border is laid down again first, so a shorter title leaves nothing of a longer one.
    for (int x = w.outerLeft + 1; x < w.outerLeft + w.outerWidth - 1; ++x) {
        putCell(screen, x, w.outerTop, Cell{glyphs->horizontal, attr});
    }
    if (title.empty()) return;
    std::string shown(1, ' ');
    // Cut to outerWidth - 4 and given a space on either side, the title fits between the two
    // corners.
    shown.append(title.substr(0, static_cast<std::size_t>(w.outerWidth - 4))).push_back(' ');
    for (std::size_t i = 0; i < shown.size(); ++i) {
        putCell(screen, w.outerLeft + 1 + static_cast<int>(i), w.outerTop,
                Cell{static_cast<uint8_t>(shown[i]), titleAttribute});
    }
}

}  // namespace tarno
