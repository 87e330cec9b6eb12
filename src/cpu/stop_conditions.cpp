/*
 * Turns the text of watchpoints and breakpoints into records, writes the records back as text, and
 * decides whether an access or a breakpoint address counts as a stop. The parsers strip blanks and
 * then eat the text from the front through a Cursor, both kinds sharing parseTest; the tables of
 * operators, spaces and subjects serve reading and writing alike. asSeenBy only looks, but
 * breakpointStops counts hits in the conditions it is given, so it must be called once for each
 * arrival at a breakpoint.
 */
#include "cpu/stop_conditions.h"

#include "cpu/addressing.h"
#include "cpu/hex_number.h"

#include <array>
#include <cctype>
#include <cstdio>

namespace tarno {
namespace {

// The digits are a minimum, filled up with zeros: 5 with two digits gives 05. The buffer has room
// for seven digits and the closing zero; the callers here ask for two or four.
std::string hexText(unsigned value, int digits) {
    char text[8];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

int addressDigits(AccessSpace space) {
    return space == AccessSpace::Data || space == AccessSpace::Program ? 4 : 2;
}

// Reads the text from the front; spaces were taken out before.
class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) {}
    bool atEnd() const { return text_.empty(); }
    std::string_view rest() const { return text_; }
    // Moves on only when the whole prefix fits. After a false the text is untouched, so callers
    // can try one alternative after the other.
    bool take(std::string_view prefix) {
        if (!text_.starts_with(prefix)) return false;
        text_.remove_prefix(prefix.size());
        return true;
    }
    // Up to the first of the stop characters, or to the end.
    std::string_view takeUntil(std::string_view stops) {
        // find_first_of gives npos when no stop character is there, which min turns into the whole
        // text. The stop character itself is left for the caller to take.
        const std::size_t end = std::min(text_.find_first_of(stops), text_.size());
        const std::string_view taken = text_.substr(0, end);
        text_.remove_prefix(end);
        return taken;
    }

private:
    // A view, not a copy: the string behind it must outlive the cursor, which is why the parsers
    // keep the stripped text in a local of their own.
    std::string_view text_;
};

// Blanks go everywhere, inside a number too: "1 0" is read as 10.
std::string withoutSpaces(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t') out += c;
    return out;
}

std::string lowerCase(std::string_view text) {
    std::string out(text);
    // tolower is undefined for negative values other than EOF, which a plain char above 7F may be;
    // hence the cast.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

struct TestOperator {
    std::string_view text;
    ValueTest test;
};
// Two-character operators first, so that <= is not read as <.
constexpr std::array<TestOperator, 8> testOperators{{
    {"==", ValueTest::Equal},
    {"!=", ValueTest::NotEqual},
    {"<=", ValueTest::LessOrEqual},
    {">=", ValueTest::GreaterOrEqual},
    {"<", ValueTest::Less},
    {">", ValueTest::Greater},
    {"&", ValueTest::AnyBitOf},
    {"=", ValueTest::Equal},
}};

// Equal has two rows and the first one wins, so a test given as =05 is written back as ==05. A
// test without a row, such as Any, gives the empty text.
std::string_view operatorText(ValueTest test) {
    for (const TestOperator& op : testOperators)
        if (op.test == test) return op.text;
    return "";
}

// A test's byte: hexadecimal, never a name.
std::optional<uint32_t> parseByteValue(std::string_view text) { return parseHexNumber(text, 0xFF); }

// OP VALUE, the whole of what is left.
std::optional<ValueCondition> parseTest(Cursor& cursor) {
    // The first operator that fits decides, and a bad value after it fails the test without trying
    // further rows. For <=10 the row <= is taken and 10 read as hexadecimal: LessOrEqual with
    // operand 16.
    for (const TestOperator& op : testOperators) {
        if (!cursor.take(op.text)) continue;
        const auto value = parseByteValue(cursor.rest());
        if (!value) return std::nullopt;
        return ValueCondition{op.test, static_cast<uint8_t>(*value)};
    }
    return std::nullopt;
}

std::string testText(const ValueCondition& condition) {
    if (condition.test == ValueTest::Any) return "";
    return std::string(operatorText(condition.test)) + hexText(condition.operand, 2);
}

struct SpaceName {
    std::string_view name;
    std::string_view letter;
    AccessSpace space;
    // Both bounds are inclusive. The lower one matters for sfr, whose addresses begin at 80.
    uint32_t lowest;
    uint32_t highest;
};
constexpr std::array<SpaceName, 5> spaceNames{{
    {"internal", "i", AccessSpace::Internal, 0x00, 0xFF},
    {"sfr", "s", AccessSpace::Sfr, 0x80, 0xFF},
    {"bit", "b", AccessSpace::Bit, 0x00, 0xFF},
    {"data", "d", AccessSpace::Data, 0x0000, 0xFFFF},
    {"program", "p", AccessSpace::Program, 0x0000, 0xFFFF},
}};

const SpaceName& spaceNameOf(AccessSpace space) {
    for (const SpaceName& s : spaceNames)
        if (s.space == space) return s;
    // Reached only for a space that has no row, so that there is still something to refer to.
    return spaceNames[0];
}

struct SubjectName {
    std::string_view name;
    ConditionSubject subject;
};
// The names must be in capitals, since the parser raises the given name before it compares. R0 to
// R7 and the internal bytes are not here because they carry an index.
constexpr std::array<SubjectName, 6> subjectNames{{
    {"A", ConditionSubject::A},
    {"B", ConditionSubject::B},
    {"PSW", ConditionSubject::Psw},
    {"SP", ConditionSubject::Sp},
    {"DPL", ConditionSubject::Dpl},
    {"DPH", ConditionSubject::Dph},
}};

std::optional<StateCondition> parseStateCondition(std::string_view text) {
    Cursor cursor(text);
    StateCondition condition;
    // Two forms: [30]==FF gives InternalByte with index 30 hexadecimal; anything else is a name up
    // to the first operator, so r7>10 gives Register, index 7, Greater, operand 10 hexadecimal.
    if (cursor.take("[")) {
        const auto address = parseHexNumber(cursor.takeUntil("]"), 0xFF);
        // takeUntil also ends where the text does, so a missing closing bracket shows only here.
        if (!address || !cursor.take("]")) return std::nullopt;
        condition.subject = ConditionSubject::InternalByte;
        condition.index = static_cast<uint8_t>(*address);
    } else {
        std::string name(cursor.takeUntil(testOperatorCharacters));
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        bool known = false;
        for (const SubjectName& s : subjectNames) {
            if (name != s.name) continue;
            condition.subject = s.subject;
            known = true;
        }
        // Exactly two characters, so R10 is unknown. Only the number is kept; the register bank is
        // looked up when the condition is tested.
        if (!known && name.size() == 2 && name[0] == 'R' && name[1] >= '0' && name[1] <= '7') {
            condition.subject = ConditionSubject::Register;
            condition.index = static_cast<uint8_t>(name[1] - '0');
            known = true;
        }
        if (!known) return std::nullopt;
    }
    const auto test = parseTest(cursor);
    // A subject alone is no condition: without a test after it the text is refused.
    if (!test) return std::nullopt;
    condition.test = *test;
    return condition;
}

// Appended piece by piece: GCC 12 sees overlaps that are not there in
// chains of string additions.
void appendSubject(std::string& out, const StateCondition& condition) {
    switch (condition.subject) {
        case ConditionSubject::Register:
            out += 'R';
            out += static_cast<char>('0' + (condition.index & 7));
            return;
        case ConditionSubject::InternalByte:
            out += '[';
            out += hexText(condition.index, 2);
            out += ']';
            return;
        default: break;
    }
    for (const SubjectName& s : subjectNames)
        if (s.subject == condition.subject) out += s.name;
}

std::optional<uint32_t> parseDecimalCount(std::string_view text) {
    // Nine digits reach 999999999 at most, which fits 32 bits, so the loop cannot overflow. Zero
    // passes here; parseBreakpointTail refuses it.
    if (text.empty() || text.size() > 9) return std::nullopt;
    uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    return value;
}

}  // namespace

// Gives the access in the watchpoint's own terms, or nothing when the address, the direction or
// the value does not fit.
std::optional<MemoryAccess> asSeenBy(const Watchpoint& watch, const MemoryAccess& access, bool overlapped) {
    const auto memory = [overlapped](AccessSpace space) {
        // When code and data overlap they are one memory, so both sides of the comparison are
        // folded to Data: a watchpoint on a data address then meets a program access there too,
        // and the other way round.
        return overlapped && space == AccessSpace::Program ? AccessSpace::Data : space;
    };
    MemoryAccess seen = access;
    // An access that is already in bit space skips this branch and is compared by its bit address
    // below.
    if (watch.space == AccessSpace::Bit && access.space != AccessSpace::Bit) {
        // The byte that holds the bit, read or written whole.
        const AccessSpace holder = watch.address < 0x80 ? AccessSpace::Internal : AccessSpace::Sfr;
        if (access.space != holder || access.address != bitByteAddress(static_cast<uint8_t>(watch.address)))
            return std::nullopt;
        // A bit instruction on another bit of the byte reads or writes that bit only.
        const unsigned position = watch.address & 7;
        if (((access.bits >> position) & 1) == 0) return std::nullopt;
        // Cut down to the one bit: for bit address 0A the position is 2, so a byte written from 00
        // to 04 is seen as 0 becoming 1. A condition on a bit therefore compares with 00 or 01.
        seen = MemoryAccess{access.pc, AccessSpace::Bit, access.kind, watch.address,
                            static_cast<uint8_t>((access.before >> position) & 1),
                            static_cast<uint8_t>((access.value >> position) & 1)};
    } else if (memory(watch.space) != memory(access.space) || watch.address != access.address) {
        return std::nullopt;
    }
    if (watch.access == WatchAccess::Read && seen.kind != AccessKind::Read) return std::nullopt;
    if (watch.access == WatchAccess::Write && seen.kind != AccessKind::Write) return std::nullopt;
    // Tested on the value as seen, not on the access's own, which may be the whole byte around a
    // watched bit.
    if (!meets(watch.condition, seen.value)) return std::nullopt;
    return seen;
}

// Reads the Machine, so a loop that holds the registers in a RunningCore must store() them first.
uint8_t subjectValue(const Machine& m, const StateCondition& condition) {
    const CpuState& cpu = m.cpu;
    switch (condition.subject) {
        case ConditionSubject::A: return cpu.a;
        case ConditionSubject::B: return cpu.b;
        case ConditionSubject::Psw:
            // PSW's own copies of CY, AC and OV are stale during a run, so they come from the
            // flags, and P from the bits of A: 07 has three ones and sets it. The mask 3A keeps
            // F0, RS1, RS0 and bit 1 from the stored byte.
            return static_cast<uint8_t>((cpu.psw & 0x3A) | (m.flags.cy ? 0x80 : 0) | (m.flags.ac ? 0x40 : 0) |
                                        (m.flags.ov ? 0x04 : 0) | __builtin_parity(cpu.a));
        case ConditionSubject::Sp: return cpu.sp;
        case ConditionSubject::Dpl: return static_cast<uint8_t>(cpu.dptr);
        case ConditionSubject::Dph: return static_cast<uint8_t>(cpu.dptr >> 8);
        // Bits 3 and 4 of PSW select the bank and are also its offset: with PSW 10, R7 is internal
        // byte 17.
        case ConditionSubject::Register: return m.iram[(cpu.psw & 0x18) | (condition.index & 7)];
        case ConditionSubject::InternalByte: return m.iram[condition.index];
    }
    return 0;
}

bool breakpointStops(StopConditions& conditions, const Machine& m, uint16_t address) {
    // The first entry for the address decides; a second one for the same address is not reached.
    for (BreakpointCondition& breakpoint : conditions.breakpoints) {
        if (breakpoint.address != address) continue;
        // An arrival whose condition fails is not a hit and leaves the count alone.
        if (breakpoint.condition && !holds(m, *breakpoint.condition)) return false;
        ++breakpoint.hits;
        // With a hitCount of 3 the first two hits go on and the third stops, as does each one
        // after it, because nothing here sets the count back.
        return breakpoint.hits >= breakpoint.hitCount;
    }
    // An address without an entry is a plain breakpoint and stops at once.
    return true;
}

std::string malformedWatchpoint(std::string_view given) {
    return "a watchpoint is SPACE:ADDR[:r|w][TEST] with SPACE internal, sfr, bit, data or program and a "
           "TEST such as ==05, !=00 or &80, not \"" + std::string(given) + "\"";
}

std::string malformedBreakpoint(std::string_view given) {
    return "a breakpoint is ADDR[:CONDITION][#N], ADDR up to FFFF, a CONDITION such as A==00, R7>10 or "
           "[30]==FF, N a count from 1, not \"" + std::string(given) + "\"";
}

std::optional<WatchSpaceRange> watchSpaceNamed(std::string_view text) {
    const std::string name = lowerCase(text);
    for (const SpaceName& s : spaceNames)
        if (name == s.name || name == s.letter) return WatchSpaceRange{s.space, s.name, s.lowest, s.highest};
    return std::nullopt;
}

WatchSpaceRange watchSpaceRange(AccessSpace space) {
    const SpaceName& s = spaceNameOf(space);
    return {s.space, s.name, s.lowest, s.highest};
}

std::string watchRangeText(const WatchSpaceRange& range) {
    return std::string(range.name) + " " + hexText(range.lowest, addressDigits(range.space)) + "-" +
           hexText(range.highest, addressDigits(range.space));
}

// May have changed watch before it returns false, as :r followed by a bad test does, so the caller
// must then drop the record. Without a colon or a test the access stays as the caller set it.
bool parseWatchTail(std::string_view tail, Watchpoint& watch) {
    const std::string text = withoutSpaces(tail);
    Cursor cursor(text);
    bool accessGiven = false;
    if (cursor.take(":")) {
        const std::string access = lowerCase(cursor.takeUntil(testOperatorCharacters));
        if (access == "r") watch.access = WatchAccess::Read;
        else if (access == "w") watch.access = WatchAccess::Write;
        else if (access == "rw") watch.access = WatchAccess::ReadOrWrite;
        else return false;
        accessGiven = true;
    }
    if (!cursor.atEnd()) {
        const auto test = parseTest(cursor);
        if (!test) return false;
        watch.condition = *test;
        // A test with no access named means writes: data:1234==05 watches writes only,
        // data:1234:rw==05 reads as well.
        if (!accessGiven) watch.access = WatchAccess::Write;
    }
    return true;
}

Parsed<Watchpoint> parseWatchpoint(std::string_view given) {
    const std::string text = withoutSpaces(given);
    Cursor cursor(text);
    const auto space = watchSpaceNamed(cursor.takeUntil(":"));
    // Without a colon the whole text was taken as the space, and this take fails. The message
    // quotes the text as given, blanks included.
    if (!space || !cursor.take(":")) return {std::nullopt, malformedWatchpoint(given)};
    Watchpoint watch;
    watch.space = space->space;
    // The address ends at the second colon or at the test's operator, whichever comes first.
    const std::string_view addressText = cursor.takeUntil(std::string(":") + std::string(testOperatorCharacters));
    const auto address = parseHexNumber(addressText, space->highest);
    // The parser is given only the upper bound, so the lower one is checked here: sfr:7F is
    // refused with the range sfr 80-FF.
    if (!address || *address < space->lowest) {
        return {std::nullopt,
                "the watchpoint's address " + std::string(addressText) + " is not in " + watchRangeText(*space)};
    }
    watch.address = static_cast<uint16_t>(*address);
    if (!parseWatchTail(cursor.rest(), watch)) return {std::nullopt, malformedWatchpoint(given)};
    return {watch, {}};
}

// The condition comes before the count: :R7>10#3 gives the condition R7>10 and a hitCount of 3. An
// empty tail is accepted and leaves the breakpoint as it was.
bool parseBreakpointTail(std::string_view tail, BreakpointCondition& breakpoint) {
    const std::string text = withoutSpaces(tail);
    Cursor cursor(text);
    if (cursor.take(":")) {
        const auto condition = parseStateCondition(cursor.takeUntil("#"));
        if (!condition) return false;
        breakpoint.condition = *condition;
    }
    if (cursor.take("#")) {
        const auto count = parseDecimalCount(cursor.rest());
        if (!count || *count == 0) return false;
        breakpoint.hitCount = *count;
        return true;
    }
    // A condition without # has used up the text; what is left here is a tail that began with
    // neither sign, and it is refused.
    return cursor.atEnd();
}

Parsed<BreakpointCondition> parseBreakpointCondition(std::string_view given) {
    const std::string text = withoutSpaces(given);
    Cursor cursor(text);
    BreakpointCondition breakpoint;
    const auto address = parseHexNumber(cursor.takeUntil(":#"), 0xFFFF);
    if (!address || !parseBreakpointTail(cursor.rest(), breakpoint)) return {std::nullopt, malformedBreakpoint(given)};
    breakpoint.address = static_cast<uint16_t>(*address);
    return {breakpoint, {}};
}

std::string watchpointText(const Watchpoint& watch) {
    std::string text = std::string(spaceNameOf(watch.space).name) + ":" +
                       hexText(watch.address, addressDigits(watch.space));
    const bool tested = watch.condition.test != ValueTest::Any;
    switch (watch.access) {
        case WatchAccess::Read: text += ":r"; break;
        case WatchAccess::Write: text += ":w"; break;
        // The :rw must be written when there is a test, because parseWatchTail reads a test
        // without an access as one on writes.
        case WatchAccess::ReadOrWrite: text += tested ? ":rw" : ""; break;
    }
    return text + testText(watch.condition);
}

std::string conditionText(const BreakpointCondition& breakpoint) {
    std::string text = hexText(breakpoint.address, 4);
    if (breakpoint.condition) {
        text += ':';
        appendSubject(text, *breakpoint.condition);
        text += testText(breakpoint.condition->test);
    }
    // A count of 1 stops at the first hit that meets the condition, so it is left out; 3 gives a
    // text such as 1234:R7>10#3.
    if (breakpoint.hitCount != 1) {
        text += '#';
        text += std::to_string(breakpoint.hitCount);
    }
    return text;
}

// Meant for the access as asSeenBy returned it: a bit watchpoint then reports 01 (was 00) and not
// the byte around the bit.
std::string watchHitText(const Watchpoint& watch, const MemoryAccess& access) {
    std::string text = "Watchpoint " + watchpointText(watch) + ": " + hexText(access.pc, 4);
    if (access.kind == AccessKind::Read) return text + " read " + hexText(access.value, 2);
    return text + " wrote " + hexText(access.value, 2) + " (was " + hexText(access.before, 2) + ")";
}

}  // namespace tarno
