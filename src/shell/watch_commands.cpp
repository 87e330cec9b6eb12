/*
 * Carries out the two commands that edit the session's stop conditions: watchpoints, and
 * conditions tied to breakpoint addresses. Both go the same way: askChange shows the list and
 * reads one line, a leading '-' removes, and other text is parsed, checked against the free slots
 * and only then stored. A refused entry therefore leaves the lists as they were. A stored
 * condition also needs its address in the breakpoint table, which is kept apart from the list, so
 * the two have to be brought into step whenever breakpoints are removed.
 */
#include "shell/watch_commands.h"

#include <algorithm>
#include <string>

#include "console/prompts.h"
#include "shell/session.h"
#include "views/named_places.h"

namespace tarno {
namespace {

constexpr int promptX = 6;
constexpr int promptY = 10;
constexpr int promptWidth = 68;

// A line of text in a prompt box on row 10; false after Esc.
bool askText(Console& console, std::string_view question, std::string& text) {
    const WindowHandle prompt = console.openWindow(promptX, promptY, promptWidth, 3, promptStyle);
    console.putString(question);
    const int column = static_cast<int>(question.size());
    // What is left of the row inside the two border columns. The watch question has 44 characters,
    // so its answer gets 68 - 2 - 44 = 22. A question must stay under 66 characters, or the
    // difference would reach zero or wrap round as an unsigned size.
    InputField field{.length = static_cast<std::size_t>(promptWidth - 2 - column)};
    for (;;) {
        const KeyCode key = inputString(console, column, 0, text, field);
        if (key == key::F1) {
            showHelp(console, HelpPageId::StringInput);
            // After the help page the same box and the same text are used again; any other key
            // that ends the input closes the box.
            continue;
        }
        console.closeWindow(prompt);
        return key == key::Enter;
    }
}

// "-N" or "-*": which entry to take off, or all of them (0).
std::optional<std::size_t> removalNumber(std::string_view text) {
    if (text == "-*") return 0;
    std::size_t n = 0;
    // The text must begin with the '-' the caller has tested for, as substr(1) throws on an empty
    // one.
    for (char c : text.substr(1)) {
        // The bound is tested before the next digit is added, so n never goes above 10009 and
        // cannot overflow, however many digits are typed.
        if (c < '0' || c > '9' || n > 1000) return std::nullopt;
        n = n * 10 + static_cast<std::size_t>(c - '0');
    }
    // Zero is kept for "-*", so "-0" is refused here and cannot clear the whole list; a '-' alone
    // ends here too.
    if (text.size() < 2 || n == 0) return std::nullopt;
    return n;
}

// Null stands for no symbols loaded. The pointer leads into the session's optional, so it must not
// be kept across a load.
const ProgramSymbols* symbolsOf(const Session& session) { return session.symbols ? &*session.symbols : nullptr; }

// A name taken before a number is said on a line of its own.
void tellNote(Console& console, WindowHandle messages, const std::string& note) {
    if (note.empty()) return;
    console.putString("\n" + note, messages);
    console.clearToEndOfLine(messages);
}

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    // Without this test a text of blanks would make substr throw, as its start would be npos.
    if (first == std::string_view::npos) return "";
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

}  // namespace

std::size_t listWatchpoints(Console& console, WindowHandle messages, const StopConditions& conditions) {
    // The carriage return writes the list over the current row, so the list after a change
    // replaces the one shown before the question; the clearing afterwards wipes what a longer old
    // list left behind.
    console.putString("\rWatchpoints: ", messages);
    std::size_t n = 0;
    for (const Watchpoint& watch : conditions.watchpoints) {
        // Numbered from 1 in list order, which is the number that "-N" takes.
        console.putString(std::to_string(++n) + " " + watchpointText(watch) + "  ", messages);
    }
    console.clearToEndOfLine(messages);
    return n;
}

std::size_t listConditions(Console& console, WindowHandle messages, const StopConditions& conditions) {
    console.putString("\rConditions: ", messages);
    for (const BreakpointCondition& breakpoint : conditions.breakpoints) {
        console.putString(conditionText(breakpoint) + " ", messages);
    }
    console.clearToEndOfLine(messages);
    return conditions.breakpoints.size();
}

// What W and H begin with: a fresh line, the list so far and the question;
// the answer trimmed, none after Esc or a blank answer.
using ListConditions = std::size_t (*)(Console&, WindowHandle, const StopConditions&);
std::optional<std::string> askChange(Session& session, ListConditions list, std::string_view question) {
    Console& console = session.console;
    const WindowHandle messages = session.windows.messages;
    console.putString("\n", messages);
    list(console, messages, session.stopConditions);
    std::string text;
    // Esc and a blank answer both give nullopt, so the callers can rely on a text that is not
    // empty and has no blanks at its ends.
    if (!askText(console, question, text)) return std::nullopt;
    text = trimmed(text);
    if (text.empty()) return std::nullopt;
    return text;
}

CommandFinish watchpointCommand(Session& session) {
    Console& console = session.console;
    const WindowHandle messages = session.windows.messages;
    StopConditions& conditions = session.stopConditions;
    const std::optional<std::string> asked =
        askChange(session, listWatchpoints, "Watch (SPACE:ADDR[:r|w][TEST], -N removes)? ");
    if (!asked) return CommandFinish::Direct;
    const std::string& text = *asked;
    auto& watchpoints = conditions.watchpoints;
    if (text.starts_with('-')) {
        const auto n = removalNumber(text);
        if (n && *n == 0) watchpoints.clear();
        // Entry 2 is element 1. A number beyond the list removes nothing, and the entries after a
        // removed one move down by one, so the list is shown again with its new numbers.
        if (n && *n != 0 && *n <= watchpoints.size()) watchpoints.erase(watchpoints.begin() + (*n - 1));
        listWatchpoints(console, messages, conditions);
        return CommandFinish::Direct;
    }
    const TypedWatchpoints typed = readWatchpoint(symbolsOf(session), text, session.machine->cpu.pc);
    if (!typed.error.empty()) {
        console.putString("\n" + typed.error, messages);
        return CommandFinish::Direct;
    }
    // A variable of several bytes takes a watchpoint for each.
    std::vector<Watchpoint> added;
    // Only watchpoints not yet held need a slot: a variable of four bytes with one of them already
    // watched adds three.
    for (const Watchpoint& watch : typed.watchpoints)
        if (std::ranges::find(watchpoints, watch) == watchpoints.end()) added.push_back(watch);
    if (added.empty()) {
        console.putString("Already set!", messages);
        return CommandFinish::Direct;
    }
    // All the new ones fit or none is taken, so a variable is never left watched in part: with two
    // slots free, three new watchpoints are refused together.
    if (watchpoints.size() + added.size() > watchpointSlots) {
        console.putString("All used!", messages);
        return CommandFinish::Direct;
    }
    watchpoints.insert(watchpoints.end(), added.begin(), added.end());
    listWatchpoints(console, messages, conditions);
    tellNote(console, messages, typed.note);
    return CommandFinish::Direct;
}

CommandFinish conditionCommand(Session& session) {
    Console& console = session.console;
    const WindowHandle messages = session.windows.messages;
    StopConditions& conditions = session.stopConditions;
    const std::optional<std::string> asked =
        askChange(session, listConditions, "Condition (ADDR[:CONDITION][#N], -ADDR removes)? ");
    if (!asked) return CommandFinish::Direct;
    const std::string& text = *asked;
    auto& breakpoints = conditions.breakpoints;
    if (text.starts_with('-')) {
        // Trimmed once more, so that blanks between the '-' and the address do no harm.
        const AddressEntry place = resolveAddress(symbolsOf(session), trimmed(text.substr(1)), AddressUse::Code);
        if (place.answer == AddressAnswer::Unknown) {
            console.putString("\n" + place.message, messages);
            return CommandFinish::Direct;
        }
        // Takes off the conditions only; the breakpoint table is not changed here. An address
        // without a condition is passed over.
        for (const uint16_t address : place.addresses)
            std::erase_if(breakpoints, [&](const BreakpointCondition& b) { return b.address == address; });
        listConditions(console, messages, conditions);
        tellNote(console, messages, place.note);
        return CommandFinish::Direct;
    }
    const TypedBreakpoints typed = readBreakpoint(symbolsOf(session), text);
    if (!typed.error.empty()) {
        console.putString("\n" + typed.error + (typed.dataVariable ? ": W watches it" : ""), messages);
        return CommandFinish::Direct;
    }
    // Every address of a C line, or none of them.
    std::size_t needed = 0;
    // An address that already is a breakpoint takes no new slot: of three addresses with one
    // already set, two are needed.
    for (const BreakpointCondition& b : typed.breakpoints) needed += isBreakpoint(session.breakpoints, b.address) ? 0 : 1;
    if (breakpointCount(session.breakpoints) + needed > BreakpointTable::slots) {
        console.putString("All used!", messages);
        return CommandFinish::Direct;
    }
    for (const BreakpointCondition& b : typed.breakpoints) {
        addBreakpoint(session.breakpoints, b.address);
        // The old condition goes before the new one is added, so an address has one condition at
        // most, and the newest stands last in the list.
        std::erase_if(breakpoints, [&](const BreakpointCondition& held) { return held.address == b.address; });
        breakpoints.push_back(b);
    }
    listConditions(console, messages, conditions);
    tellNote(console, messages, typed.note);
    // The one way out that may have changed the breakpoint table, and the one that ends with Code
    // instead of Direct.
    return CommandFinish::Code;
}

// Keeps the rule that a condition belongs to an existing breakpoint. It is to be called after
// breakpoints have been removed, as it goes by what the table holds at that moment.
void dropConditionsOfRemovedBreakpoints(Session& session) {
    std::erase_if(session.stopConditions.breakpoints,
                  [&](const BreakpointCondition& b) { return !isBreakpoint(session.breakpoints, b.address); });
}

}  // namespace tarno
