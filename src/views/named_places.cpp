/*
 * Turns a place as typed, by name, C line or hexadecimal number, into addresses, breakpoints or
 * watchpoints. One rule, in readPlace, decides between name and number; resolveAddress puts C
 * lines before it and the choice among a name's addresses after it. readBreakpoint and
 * readWatchpoint first drop blanks, then cut the text into a place and a tail, and give the tail's
 * settings to each entry they build. Failures come back as text in the result, with no exception
 * thrown here. The symbols pointer may be null: names then fail, and needsSymbols tells the caller
 * that loading symbols could help.
 */
#include "views/named_places.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

#include "cpu/hex_number.h"
#include "debugger/variable_value.h"

namespace tarno {
namespace {

// The digit count is a minimum width: a larger value prints in full. The buffer holds the eight
// digits of the largest 32-bit value and the closing 0.
std::string hexText(uint32_t value, int digits) {
    char text[12];
    std::snprintf(text, sizeof text, "%0*X", digits, static_cast<unsigned>(value));
    return text;
}

// The result is a new string. Callers that cut views out of it must keep it alive as long as those
// views.
std::string withoutSpaces(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t') out += c;
    return out;
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

// A text only symbols can make a place of: a name, or a C line.
bool looksLikeName(std::string_view text) { return !text.empty() && isLetter(text.front()); }

// Empty text is not a number, so a place that ends in a bare `:` is not taken for a C line.
bool isDecimal(std::string_view text) {
    return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// Where a variable's space letter puts it for a watchpoint.
struct VariableSpace {
    char letter;
    AccessSpace space;
};
constexpr std::array<VariableSpace, 9> variableSpaces{{
    {'E', AccessSpace::Internal},  // directly addressed
    {'G', AccessSpace::Internal},  // idata, indirectly addressed
    {'H', AccessSpace::Bit},       // __bit
    {'J', AccessSpace::Bit},       // sbit
    {'I', AccessSpace::Sfr},
    {'F', AccessSpace::Data},  // xdata
    {'P', AccessSpace::Data},  // pdata
    {'C', AccessSpace::Program},
    {'D', AccessSpace::Program},
}};

// A letter outside the table, such as `?` or the stack letters A and B, gives no space, and the
// caller must decide what that means.
std::optional<AccessSpace> spaceOfLetter(char letter) {
    for (const VariableSpace& s : variableSpaces)
        if (s.letter == letter) return s.space;
    return std::nullopt;
}

// "internal:0B", as a watchpoint on it is written.
std::string placeText(AccessSpace space, uint32_t address) {
    // The other fields keep their defaults, so the text has the form the watchpoint printer gives
    // a plain watch.
    Watchpoint watch;
    watch.space = space;
    watch.address = static_cast<uint16_t>(address);
    return watchpointText(watch);
}

}  // namespace

PlaceReading readPlace(const ProgramSymbols* symbols, std::string_view text, uint32_t maximum) {
    PlaceReading reading;
    // The number is read even when a name will win, because the note needs it. With a maximum of
    // FFFF, `add` reads as 0ADD, and the note then offers 0x0ADD as the way to write the number.
    const auto number = parseHexNumber(text, maximum);
    if (symbols != nullptr && hasName(*symbols, text)) {
        reading.isName = true;
        if (number) {
            const std::string digits = hexText(*number, maximum > 0xFF ? 4 : 2);
            reading.note = std::string(text) + " is the program's name, not the number " + digits + " (write 0x" +
                           digits + " for that)";
        }
        // The number stays empty for a name, so callers can test either field and never find both
        // set.
        return reading;
    }
    // Still empty when the text is neither a name nor a number within the maximum; the caller
    // words that error.
    reading.number = number;
    return reading;
}

AddressEntry resolveAddress(const ProgramSymbols* symbols, std::string_view text, AddressUse use) {
    AddressEntry entry;
    // Empty text keeps the default answer, EnterAlone, and is not an error.
    if (text.empty()) return entry;
    // Set ahead of the tests, so each early return below that only fills in a message already
    // reports failure.
    entry.answer = AddressAnswer::Unknown;
    if (symbols != nullptr) {
        // `demo.c:27`
        if (const auto colon = text.rfind(':'); colon != std::string_view::npos && colon > 0) {
            const std::string_view number = text.substr(colon + 1);
            uint32_t line = 0;
            const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), line);
            // The digits must reach the end of the text. `27x`, an empty part or a number too
            // large for 32 bits is no line number, and the whole text then goes on to be read as a
            // name or a number.
            if (error == std::errc{} && end == number.data() + number.size() && !number.empty()) {
                entry.addresses = addressesOfLine(*symbols, text.substr(0, colon), line);
                // Once the text has the form of a C line, a line without code ends the search; it
                // is not tried again as a name.
                if (entry.addresses.empty()) {
                    entry.message = "No code for " + std::string(text);
                    return entry;
                }
                entry.answer = AddressAnswer::Accepted;
                return entry;
            }
        }
    }
    const PlaceReading reading = readPlace(symbols, text, 0xFFFF);
    if (reading.number) {
        entry.answer = AddressAnswer::Accepted;
        entry.addresses.push_back(static_cast<uint16_t>(*reading.number));
        return entry;
    }
    if (!reading.isName) {
        entry.message = symbols == nullptr ? "No symbols loaded: " + std::string(text) + " is not an address"
                                           : "No symbol " + std::string(text);
        return entry;
    }
    // isName is set only when symbols is not null, so the pointer needs no further test from here
    // on.
    const auto named = addressesOfName(*symbols, text);
    if (named.empty()) {
        entry.message = std::string(text) + " has no address in the symbols (a local held in registers or on the stack)";
        return entry;
    }
    // A name yields one address, the first in the list, whereas a C line above keeps all of its
    // addresses.
    const NamedAddress& first = named.front();
    // A name whose space the symbols do not give (an equate, a NoICE line)
    // may be code. A constant in code has the listing's label too.
    const auto refused = std::ranges::find_if(named, [&](const NamedAddress& n) {
        // Two cases refuse a name as code: its first entry is a variable of known space, or a
        // variable in program memory shares the first entry's address. The second catches a
        // constant whose label is listed first. A data variable that merely has the same number in
        // another memory does not count.
        return n.variable && n.space != '?' &&
               (&n == &first || (n.address == first.address && spaceOfLetter(n.space) == AccessSpace::Program));
    });
    if (use == AddressUse::Code && refused != named.end()) {
        const auto space = spaceOfLetter(refused->space);
        const bool constant = space == AccessSpace::Program;
        entry.message = std::string(text) + (constant ? " is a constant" : " is a variable") +
                        (space ? " at " + placeText(*space, refused->address) : std::string{}) + ", not code";
        // Lets the caller tell this refusal from an unknown name.
        entry.dataVariable = true;
        return entry;
    }
    entry.answer = AddressAnswer::Accepted;
    entry.addresses.push_back(static_cast<uint16_t>(first.address));
    entry.note = reading.note;
    return entry;
}

TypedBreakpoints readBreakpoint(const ProgramSymbols* symbols, std::string_view given) {
    // The place and the tail below are views into this string, so it must live to the end of the
    // function. The text as given is kept for the error messages.
    const std::string text = withoutSpaces(given);
    TypedBreakpoints out;
    // The place ends at the first `:` or `#`, unless a C line's number follows
    // the `:` (a condition never begins with a digit).
    std::size_t placeEnd = std::min(text.find_first_of(":#"), text.size());
    // In `demo.c:27#3` the first stop is the `:` at 6 and the next is the `#` at 9. The part
    // between, `27`, is decimal, so the place grows to `demo.c:27` and the tail is `#3`. In
    // `main#3` the first stop is the `#` and nothing moves.
    if (placeEnd < text.size() && text[placeEnd] == ':') {
        const std::size_t next = std::min(text.find_first_of(":#", placeEnd + 1), text.size());
        if (isDecimal(std::string_view(text).substr(placeEnd + 1, next - placeEnd - 1))) placeEnd = next;
    }
    const std::string_view place = std::string_view(text).substr(0, placeEnd);
    BreakpointCondition breakpoint;
    if (place.empty() || !parseBreakpointTail(std::string_view(text).substr(placeEnd), breakpoint)) {
        out.error = malformedBreakpoint(given);
        return out;
    }
    // A count of 1 is the same as no count, so it does not make the breakpoint conditional.
    out.conditional = breakpoint.condition.has_value() || breakpoint.hitCount != 1;
    const AddressEntry entry = resolveAddress(symbols, place, AddressUse::Code);
    if (entry.answer != AddressAnswer::Accepted) {
        out.needsSymbols = symbols == nullptr && looksLikeName(place);
        out.dataVariable = entry.dataVariable;
        // The lookup's own message is of use only when the place could be a name; for anything
        // else the message about the expected form is given.
        out.error = looksLikeName(place) ? entry.message : malformedBreakpoint(given);
        return out;
    }
    // Each entry would count its own arrivals, so a count cannot be shared by several addresses. A
    // condition alone can, and is copied to each of them below.
    if (entry.addresses.size() > 1 && breakpoint.hitCount != 1) {
        out.error = "a count is of the arrivals at one address, and " + std::string(place) + " has " +
                    std::to_string(entry.addresses.size()) + "; give one of them:";
        for (const uint16_t address : entry.addresses) {
            out.error += ' ';
            out.error += hexText(address, 4);
        }
        return out;
    }
    for (const uint16_t address : entry.addresses) {
        // The one object is reused: only the address changes, and the list takes a copy with the
        // same condition and count.
        breakpoint.address = address;
        out.breakpoints.push_back(breakpoint);
    }
    out.note = entry.note;
    return out;
}

namespace {

// One watchpoint for each byte of a variable (a __bit or an sbit is one
// bit), in the variable's space, or the given one when the symbols leave it open.
TypedWatchpoints watchVariable(const Variable& v, std::string_view name, std::optional<WatchSpaceRange> given,
                               const Watchpoint& tail) {
    TypedWatchpoints out;
    const std::string shown(name);
    // Registers and stack are ruled out before the address is looked at, so the message gives the
    // real reason and not just a missing address.
    if (v.inRegisters) {
        out.error = shown + " is held in registers, not in memory: no watchpoint can see it";
        return out;
    }
    if (v.onStack || v.space == 'A' || v.space == 'B') {
        out.error = shown + " is on the stack, at an address that moves with each call";
        return out;
    }
    if (!v.address) {
        out.error = shown + " has no address in the symbol file";
        return out;
    }
    std::optional<AccessSpace> space = spaceOfLetter(v.space);
    if (!space && !given) {
        out.error = "the symbols do not say which memory " + shown + " is in: give it as SPACE:" + shown +
                    " (internal:" + shown + ", data:" + shown + ")";
        return out;
    }
    // A space typed by the user may fill in an unknown one but never override what the symbols
    // say.
    if (space && given && given->space != *space) {
        out.error = shown + " is in " + std::string(watchSpaceRange(*space).name) + ", not in " +
                    std::string(given->name);
        return out;
    }
    const WatchSpaceRange range = given ? *given : watchSpaceRange(*space);
    const bool bit = range.space == AccessSpace::Bit;
    const bool sized = v.type.known && v.type.size > 0;
    // A bit counts as one whatever size its type has, and an unknown size falls back to one byte.
    // Only the second case earns the note below.
    const uint32_t size = bit || !sized ? 1 : v.type.size;
    if (!bit && !sized) out.note = "the symbols give no size for " + shown + ": its first byte is watched";
    // Tested before the loop, so a large array is refused whole and not watched in part.
    if (size > watchpointSlots) {
        out.error = shown + " is " + std::to_string(size) + " bytes, more than the " +
                    std::to_string(watchpointSlots) + " watchpoints: watch a part of it by address, as " +
                    placeText(range.space, *v.address);
        return out;
    }
    // Without a test a variable of several bytes is watched on each byte. With one, the error
    // shows the user's own tail on the first byte as something to type.
    if (size > 1 && tail.condition.test != ValueTest::Any) {
        Watchpoint example = tail;
        example.space = range.space;
        example.address = static_cast<uint16_t>(*v.address);
        out.error = shown + " is " + std::to_string(size) + " bytes and a TEST compares one: watch one byte, as " +
                    watchpointText(example);
        return out;
    }
    // An SFR variable of two bytes with address 8C8A gives 8A for i = 0 and 8C for i = 1; in the
    // other spaces the bytes simply follow one another.
    for (uint32_t i = 0; i < size; ++i) {
        // An __sfr16 or __sfr32 lists one SFR per byte, least significant last in the address.
        const uint32_t address = range.space == AccessSpace::Sfr ? (*v.address >> (8 * i)) & 0xFF : *v.address + i;
        if (address < range.lowest || address > range.highest) {
            out.error = shown + " is at " + hexText(address, 4) + ", outside " + watchRangeText(range);
            // Bytes before the failing one are already in the list; they are dropped so that an
            // error comes with no watchpoints.
            out.watchpoints.clear();
            return out;
        }
        // The copy carries the access kind and the test typed after the name.
        Watchpoint watch = tail;
        watch.space = range.space;
        watch.address = static_cast<uint16_t>(address);
        out.watchpoints.push_back(watch);
    }
    return out;
}

// `function.name` with the pc outside the function: a local the symbols
// give a fixed address keeps it between calls, so it can be watched from
// anywhere; one in registers or on the stack is found to say so.
const Variable* localNamed(const ProgramSymbols& symbols, std::string_view name) {
    const auto dot = name.find('.');
    if (dot == std::string_view::npos) return nullptr;
    const Variable* found = nullptr;
    for (const Variable& v : symbols.variables) {
        if (v.scope != SymbolScope::Local || v.function != name.substr(0, dot) || v.name != name.substr(dot + 1)) continue;
        // The first match is kept unless it has no address and a later one has, so a variable that
        // can be watched wins over one of the same name that cannot.
        if (found == nullptr || (v.address && !found->address)) found = &v;
    }
    return found;
}

// A name as W takes it: a variable as E finds it at the pc, else a label of code.
TypedWatchpoints watchName(const ProgramSymbols& symbols, std::string_view name, uint16_t pc,
                           std::optional<WatchSpaceRange> given, const Watchpoint& tail) {
    const FoundVariable found = findVariable(symbols, name, pc);
    // Variables come before labels, first as seen at the pc, then as `function.name` from
    // anywhere.
    if (found.variable != nullptr) return watchVariable(*found.variable, name, given, tail);
    if (const Variable* local = localNamed(symbols, name)) return watchVariable(*local, name, given, tail);
    TypedWatchpoints out;
    for (const NamedAddress& named : addressesOfName(symbols, name)) {
        if (named.variable) continue;
        const CodeLabel* function = functionContaining(symbols, static_cast<uint16_t>(named.address));
        // Only the function's first address is refused; a label further inside it can be watched
        // as a byte of program memory.
        if (function != nullptr && function->address == named.address) {
            out.error = std::string(name) + " is a function: B sets a breakpoint at it, W watches memory";
            return out;
        }
        if (given && given->space != AccessSpace::Program) {
            out.error = std::string(name) + " is a label of program memory, not of " + std::string(given->name);
            return out;
        }
        Watchpoint watch = tail;
        watch.space = AccessSpace::Program;
        watch.address = static_cast<uint16_t>(named.address);
        out.watchpoints.push_back(watch);
        // The first label settles it, so a name gives at most one watchpoint in program memory.
        return out;
    }
    // With no label either, the reason why the variable was not found is the answer.
    out.error = found.problem;
    return out;
}

}  // namespace

TypedWatchpoints readWatchpoint(const ProgramSymbols* symbols, std::string_view given, uint16_t pc) {
    const std::string text = withoutSpaces(given);
    std::string placeStops(":");
    // A place also ends where a test begins, so a test may follow it with no `:` between.
    placeStops += testOperatorCharacters;
    const std::size_t firstEnd = std::min(text.find_first_of(placeStops), text.size());
    const std::string_view first = std::string_view(text).substr(0, firstEnd);
    const std::optional<WatchSpaceRange> space = watchSpaceNamed(first);
    const bool firstIsName = readPlace(symbols, first, 0xFFFF).isName;
    TypedWatchpoints out;
    if (space && firstEnd < text.size() && text[firstEnd] == ':') {
        // In `data:1F:w` the first part ends at 4 and the second at 7, which leaves `1F` as the
        // place and `:w` as the tail.
        const std::size_t secondEnd = std::min(text.find_first_of(placeStops, firstEnd + 1), text.size());
        const std::string_view second = std::string_view(text).substr(firstEnd + 1, secondEnd - firstEnd - 1);
        // `i:w` of a program with a variable i is the variable, its writes.
        const bool access = second == "r" || second == "w" || second == "rw";
        // When the first part is a name and the second an access kind, control falls through to
        // the name form at the end, which takes the `:` and what follows as the tail. Any other
        // second part keeps the first as a space.
        if (!(access && firstIsName)) {
            const PlaceReading reading = readPlace(symbols, second, space->highest);
            if (!reading.isName) {
                // For a number the whole text goes to the plain parser, which reads the space and
                // the tail itself.
                const Parsed<Watchpoint> parsed = parseWatchpoint(text);
                if (parsed.value) {
                    out.watchpoints.push_back(*parsed.value);
                } else {
                    out.error = parsed.error;
                    out.needsSymbols = symbols == nullptr && looksLikeName(second);
                }
                return out;
            }
            Watchpoint tail;
            if (!parseWatchTail(std::string_view(text).substr(secondEnd), tail)) {
                out.error = malformedWatchpoint(given);
                return out;
            }
            out = watchName(*symbols, second, pc, space, tail);
            // A remark about the variable itself, such as its unknown size, goes before the one
            // about name against number.
            if (out.note.empty()) out.note = reading.note;
            return out;
        }
    }
    if (!firstIsName) {
        const Parsed<Watchpoint> parsed = parseWatchpoint(text);
        if (parsed.value) {
            out.watchpoints.push_back(*parsed.value);
            return out;
        }
        // NAME[:r|w][TEST] with a name the symbols could give.
        Watchpoint tail;
        // Both parts must fit before a missing symbol is blamed; otherwise the plain parser's
        // error stands.
        const bool nameForm = looksLikeName(first) && parseWatchTail(std::string_view(text).substr(firstEnd), tail);
        out.needsSymbols = symbols == nullptr && nameForm;
        out.error = symbols != nullptr && nameForm
                        ? "No symbol " + std::string(first) + " (a watchpoint is NAME[:r|w][TEST] or SPACE:ADDR[:r|w][TEST])"
                        : parsed.error;
        return out;
    }
    Watchpoint tail;
    if (!parseWatchTail(std::string_view(text).substr(firstEnd), tail)) {
        out.error = malformedWatchpoint(given);
        return out;
    }
    // Reached only when the first part is a name, which requires symbols. No space was typed, so
    // the variable must bring its own.
    return watchName(*symbols, first, pc, std::nullopt, tail);
}

}  // namespace tarno
