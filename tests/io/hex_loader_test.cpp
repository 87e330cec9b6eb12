#include "io/hex_loader.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <future>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "hex_records.h"
#include "support/case_names.h"
#include "support/patience.h"
#include "support/scratch_directory.h"

namespace tarno {
namespace {

using test::intelEnd;
using test::intelRecord;
using test::s1Record;

// No record in these tests starts at this address, so a PC that was set can be told from one left
// alone.
constexpr uint16_t startPc = 0x1234;

class HexLoaderTest : public ::testing::Test {
protected:
    LoadResult load(std::string_view text) {
        return loadProgramText("PROG.HEX", text, *memory, pc, collect());
    }
    LoadResult loadFile(const std::string& name) {
        return loadProgramFile(name, *memory, pc, collect());
    }
    // Empties the report first, so a comparison sees the text of the latest load alone. The
    // returned function writes through this and must not outlive the fixture.
    LoadReport collect() {
        report.clear();
        return [this](std::string_view piece) { report += piece; };
    }
    // The bytes at address .. address + n - 1, wrapping.
    std::vector<uint8_t> bytesAt(uint16_t address, std::size_t n) const {
        std::vector<uint8_t> out;
        for (std::size_t i = 0; i < n; ++i) out.push_back((*memory)[static_cast<uint16_t>(address + i)]);
        return out;
    }
    // The distance from address is taken modulo 65536, so the excepted range may run over the top:
    // with FFF8 and 16, cell 0007 is at distance 15 and skipped, cell 0008 at 16 and compared.
    // With n 0 no cell is skipped and the whole block is compared.
    bool untouchedExcept(uint16_t address, std::size_t n) const {
        for (std::size_t i = 0; i < memory->size(); ++i) {
            const uint16_t offset = static_cast<uint16_t>(i - address);
            if (offset < n) continue;
            if ((*memory)[i] != 0xEE) return false;
        }
        return true;
    }

    // EE marks a cell that nothing was written to. A loaded EE looks the same, so test data should
    // avoid that value or lie in the excepted range.
    std::unique_ptr<MemoryBlock> memory = [] {
        auto block = std::make_unique<MemoryBlock>();
        block->fill(0xEE);
        return block;
    }();
    uint16_t pc = startPc;
    std::string report;
};

// The text with more put in at a position (before the line feed: size - 1).
std::string spliced(const std::string& text, std::size_t at, std::string_view more) {
    return text.substr(0, at) + std::string(more) + text.substr(at);
}

std::vector<uint8_t> sequence(std::size_t n, uint8_t first = 0x01) {
    std::vector<uint8_t> bytes(n);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

TEST_F(HexLoaderTest, LoadsIntelRecordsAndReportsTheCount) {
    const LoadResult result = load(intelRecord(0x0100, {0x74, 0x41, 0xF5, 0x99}) +
                                   intelRecord(0x0104, {0x80, 0xFE}) + intelEnd);
    EXPECT_EQ(result.outcome, LoadOutcome::Loaded);
    EXPECT_EQ(result.count, 6);
    EXPECT_EQ(report, "\nPROG.HEX: 6 bytes loaded");
    EXPECT_EQ(pc, 0x0100);
    EXPECT_EQ(bytesAt(0x0100, 6), (std::vector<uint8_t>{0x74, 0x41, 0xF5, 0x99, 0x80, 0xFE}));
    EXPECT_TRUE(untouchedExcept(0x0100, 6));
}

// An end record and an empty text give the same result: success with a count of 0. With no data
// record nothing supplies a PC, so the old one stays.
TEST_F(HexLoaderTest, EmptyFileOrEndRecordAloneLoadsNothing) {
    for (const std::string& text : std::vector<std::string>{"", "\n\n", intelEnd, "S9030000FC\n"}) {
        pc = startPc;
        const LoadResult result = load(text);
        EXPECT_EQ(result.outcome, LoadOutcome::Loaded) << text;
        EXPECT_EQ(report, "\nPROG.HEX: 0 bytes loaded") << text;
        EXPECT_EQ(pc, startPc) << text;
    }
    EXPECT_TRUE(untouchedExcept(0, 0));
}

TEST_F(HexLoaderTest, FileWithoutEndRecordLoadsEverything) {
    const LoadResult result = load(intelRecord(0x0000, {1, 2, 3}) + intelRecord(0x0010, {4}));
    EXPECT_EQ(result.outcome, LoadOutcome::Loaded);
    EXPECT_EQ(result.count, 4);
    EXPECT_EQ(bytesAt(0x0010, 1), std::vector<uint8_t>{4});
}

// Length 0 ends the load, whatever the type. Its checksum is not looked at, and the junk line
// further down, a format error if read, is never reached.
TEST_F(HexLoaderTest, ZeroLengthRecordEndsTheFileWhateverFollows) {
    // Type 00 with length 0, and rubbish after it on the line: still the end.
    const LoadResult result = load(intelRecord(0x0000, {1}) + ":00000000 anything\n" +
                                   intelRecord(0x0001, {2}) + "junk\n");
    EXPECT_EQ(result.outcome, LoadOutcome::Loaded);
    EXPECT_EQ(result.count, 1);
    EXPECT_EQ((*memory)[0x0001], 0xEE);
}

TEST_F(HexLoaderTest, TextAfterTheChecksumIsIgnored) {
    std::string record = intelRecord(0x0200, {0xAA});
    record = spliced(record, record.size() - 1, "  ; comment");
    EXPECT_EQ(load(record + intelEnd).outcome, LoadOutcome::Loaded);
    EXPECT_EQ((*memory)[0x0200], 0xAA);
}

TEST_F(HexLoaderTest, LayoutVariantsLoadAlike) {
    struct Case {
        const char* name;
        std::string text;
    };
    const std::string a = intelRecord(0x0300, {0x12, 0xAB});
    const std::string b = intelRecord(0x0302, {0xCD});
    auto crlf = [](const std::string& s) { return spliced(s, s.size() - 1, "\r"); };
    std::string lower = a + b;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string strayCr = spliced(a, 3, "\r");  // a carriage return inside the record vanishes too
    const Case cases[] = {
        {"crlf", crlf(a) + crlf(b) + crlf(intelEnd)},
        {"indented", "  " + a + "\t \t" + b + "   " + intelEnd},
        {"blank lines", "\n" + a + "   \n\t\n\n" + b + "\r\n" + intelEnd},
        {"lower-case digits", lower + intelEnd},
        {"carriage return inside a record", strayCr + b},
        {"no final line feed", a + b.substr(0, b.size() - 1)},
    };
    for (const Case& c : cases) {
        // Without this refill the bytes of the case before would satisfy the check even if this
        // one stored nothing.
        memory->fill(0xEE);
        pc = startPc;
        const LoadResult result = load(c.text);
        EXPECT_EQ(result.outcome, LoadOutcome::Loaded) << c.name;
        EXPECT_EQ(result.count, 3) << c.name;
        EXPECT_EQ(pc, 0x0300) << c.name;
        EXPECT_EQ(bytesAt(0x0300, 3), (std::vector<uint8_t>{0x12, 0xAB, 0xCD})) << c.name;
    }
}

TEST_F(HexLoaderTest, CtrlZEndsTheFile) {
    const LoadResult result =
        load(intelRecord(0x0000, {1}) + "\x1A" + intelRecord(0x0001, {2}) + "garbage\n");
    EXPECT_EQ(result.outcome, LoadOutcome::Loaded);
    EXPECT_EQ(result.count, 1);
    EXPECT_EQ((*memory)[0x0001], 0xEE);
}

TEST_F(HexLoaderTest, CtrlZInsideARecordCutsIt) {
    // Nine characters come before the cut: the colon, two of length, four of address, two of type.
    // The length still promises two bytes, so the record fails instead of ending the file quietly.
    const std::string record = spliced(intelRecord(0x0000, {1, 2}), 9, "\x1A");  // after the type: the data never arrive
    EXPECT_EQ(load(record).outcome, LoadOutcome::BadChecksum);
}

TEST_F(HexLoaderTest, FirstDataRecordAloneSetsThePc) {
    load(intelRecord(0x0100, {1}) + intelRecord(0x0000, {2}) + intelEnd);
    EXPECT_EQ(pc, 0x0100);
}

TEST_F(HexLoaderTest, FirstRecordWithBadChecksumChangesNeitherThePcNorMemory) {
    // The last argument, 1, puts the checksum out. The record names 0400, so a PC set before the
    // checksum is verified would show.
    const LoadResult result = load(intelRecord(0x0400, {0x11, 0x22}, 0x00, 1) + intelEnd);
    EXPECT_EQ(result.outcome, LoadOutcome::BadChecksum);
    EXPECT_EQ(report, "\nPROG.HEX: Bad checksum (line 1)");
    EXPECT_EQ(pc, startPc);
    EXPECT_TRUE(untouchedExcept(0, 0));
}

// Sixteen bytes from FFF8 fill FFF8 to FFFF and then 0000 to 0007. With no extended address in
// force the address wraps, and all sixteen are counted.
TEST_F(HexLoaderTest, RecordWrapsAtTheTopOfMemory) {
    const auto data = sequence(16);
    EXPECT_EQ(load(intelRecord(0xFFF8, data) + intelEnd).count, 16);
    EXPECT_EQ(bytesAt(0xFFF8, 16), data);
    EXPECT_TRUE(untouchedExcept(0xFFF8, 16));
}

TEST_F(HexLoaderTest, RecordsUpToTheFormatsLimitLoad) {
    // 34 data bytes filled the old 79-character line; 255 is the most a length byte can say.
    for (std::size_t n : {34u, 35u, 40u, 128u, 255u}) {
        memory->fill(0xEE);
        const auto data = sequence(n);
        std::string record = intelRecord(0x0100, data);
        if (n == 255) {
            // The colon, eight digits of length, address and type, 510 of data and two of checksum
            // make 521. The carriage return added next must not count towards the line limit, as
            // 522 other characters are too many in the next test.
            ASSERT_EQ(record.size(), 522u);  // 521 characters and the line feed
            record = spliced(record, record.size() - 1, "\r");
        }
        const LoadResult result = load(record + intelEnd);
        EXPECT_EQ(result.outcome, LoadOutcome::Loaded) << n;
        EXPECT_EQ(result.count, n) << n;
        EXPECT_EQ(bytesAt(0x0100, n), data) << n;
        EXPECT_TRUE(untouchedExcept(0x0100, n)) << n;
    }
}

// The limit is on the whole line, not on the record in it. Text after a checksum is otherwise
// ignored, yet here one extra character or one leading blank brings the line to 522 and fails it.
TEST_F(HexLoaderTest, LineLongerThanAnyRecordEndsTheLoad) {
    const std::string longest = intelRecord(0x0200, sequence(255));
    const std::string cases[] = {
        spliced(longest, longest.size() - 1, "X"),  // one character past the longest record
        " " + longest,
        std::string(600, '0') + "\n",
    };
    for (const std::string& line : cases) {
        memory->fill(0xEE);
        const LoadResult result = load(intelRecord(0x0100, {1, 2}) + line + intelRecord(0x0300, {3}));
        EXPECT_EQ(result.outcome, LoadOutcome::InvalidRecordFormat) << line.size();
        EXPECT_EQ(report, "\nPROG.HEX: Invalid record format (line 2)");
        EXPECT_TRUE(untouchedExcept(0, 0)) << "the records before the long line are not kept either";
    }
}

TEST_F(HexLoaderTest, FullImageCountsEveryByteAndKeepsTheFirstPc) {
    // 64 KB from 0100 round to 00FF, then one more record at 0000: the count
    // passes 65535 without wrapping, and only the first record sets the PC.
    std::vector<uint8_t> image(0x10000, 0x5A);
    const LoadResult result =
        load(test::intelDataRecords(0x0100, image) + intelRecord(0x0000, {0xC3}) + intelEnd);
    EXPECT_EQ(result.outcome, LoadOutcome::Loaded);
    EXPECT_EQ(result.count, 65537u);
    EXPECT_EQ(report, "\nPROG.HEX: 65537 bytes loaded");
    EXPECT_EQ(pc, 0x0100);
    // This record overwrites the 5A stored at 0000 before it: where records overlap, the later one
    // wins.
    EXPECT_EQ((*memory)[0x0000], 0xC3);
}

struct BaseCase {
    const char* name;
    std::string records;
    uint16_t pc;
    std::vector<std::pair<uint16_t, uint8_t>> stored;  // every byte that lands, nothing else
    const char* report;
};

void PrintTo(const BaseCase& c, std::ostream* os) { *os << c.name; }

class HexLoaderBaseTest : public HexLoaderTest, public ::testing::WithParamInterface<BaseCase> {};

TEST_P(HexLoaderBaseTest, ExtendedAddressesMoveTheDataAndNothingLandsAboveFFFF) {
    const BaseCase& c = GetParam();
    const LoadResult result = load(c.records + intelEnd);
    EXPECT_EQ(result.outcome, LoadOutcome::Loaded);
    EXPECT_EQ(report, std::string("\nPROG.HEX: ") + c.report);
    EXPECT_EQ(pc, c.pc);
    // The number of changed cells and the value at each expected address together show that
    // nothing landed elsewhere. This needs stored values other than EE and no address listed
    // twice.
    std::size_t landed = 0;
    for (std::size_t i = 0; i < memory->size(); ++i) landed += (*memory)[i] != 0xEE;
    EXPECT_EQ(landed, c.stored.size());
    for (const auto& [address, value] : c.stored) EXPECT_EQ((*memory)[address], value) << address;
}

// In hex, a linear base is the value times 10000, so 0001 already lies above memory. A segment
// base is the value times 10: 0FFF gives FFF0, offset 000E starts at FFFE, two bytes fit, and
// those at 10000 and 10001 are left out. The PC is base plus offset of the first record that
// lands, 1000 + 0010 = 1010 in the third row. In the last row the zero segment replaces the linear
// base, and at base zero the byte after FFFF wraps to 0000.
INSTANTIATE_TEST_SUITE_P(
    Table, HexLoaderBaseTest,
    ::testing::Values(
        BaseCase{"linear base above the 64 KB",
                 intelRecord(0x0000, {0x11}) + intelRecord(0x0000, {0x00, 0x01}, 0x04) +
                     intelRecord(0x0000, {0x22, 0x33}),
                 0x0000, {{0x0000, 0x11}}, "1 bytes loaded, 2 above FFFF left out"},
        BaseCase{"first record above FFFF sets no PC",
                 intelRecord(0x0000, {0x00, 0x02}, 0x04) + intelRecord(0x0100, {0x44}) +
                     intelRecord(0x0000, {0x00, 0x00}, 0x04) + intelRecord(0x0200, {0x55}),
                 0x0200, {{0x0200, 0x55}}, "1 bytes loaded, 1 above FFFF left out"},
        BaseCase{"segment base",
                 intelRecord(0x0000, {0x01, 0x00}, 0x02) + intelRecord(0x0010, {0x66, 0x77}),
                 0x1010, {{0x1010, 0x66}, {0x1011, 0x77}}, "2 bytes loaded"},
        BaseCase{"a record running over FFFF",
                 intelRecord(0x0000, {0x0F, 0xFF}, 0x02) + intelRecord(0x000E, {1, 2, 3, 4}),
                 0xFFFE, {{0xFFFE, 1}, {0xFFFF, 2}}, "2 bytes loaded, 2 above FFFF left out"},
        BaseCase{"back to base zero",
                 intelRecord(0x0000, {0x00, 0x01}, 0x04) + intelRecord(0x0000, {0x88}) +
                     intelRecord(0x0000, {0x00, 0x00}, 0x02) + intelRecord(0xFFFF, {0x99, 0xAA}),
                 0xFFFF, {{0xFFFF, 0x99}, {0x0000, 0xAA}}, "2 bytes loaded, 1 above FFFF left out"}),
    test::NamedAsPrinted());

// The checksums are right here; the length of three alone fails these records.
TEST_F(HexLoaderTest, ExtendedAddressRecordOfAnotherLengthIsInvalid) {
    for (uint8_t type : {0x02, 0x04}) {
        const LoadResult result = load(intelRecord(0x0000, {0x00, 0x01, 0x00}, type) + intelRecord(0x0000, {1}));
        EXPECT_EQ(result.outcome, LoadOutcome::InvalidRecordFormat) << int(type);
        EXPECT_TRUE(untouchedExcept(0, 0)) << int(type);
    }
}

// Types 02 and 04 carry a base, here zero; 03 and 05 carry a start address, which the loader
// passes over. Type 05 is accepted with two bytes here and with four in the next test, so its
// length is not held to one value.
TEST_F(HexLoaderTest, AddressRecordsStoreNothingAndSetNoPc) {
    for (uint8_t type = 0x02; type <= 0x05; ++type) {
        memory->fill(0xEE);
        pc = startPc;
        const LoadResult result = load(intelRecord(0x0000, {0x00, 0x00}, type) + intelEnd);
        EXPECT_EQ(result.outcome, LoadOutcome::Loaded) << int(type);
        EXPECT_EQ(result.count, 0) << int(type);
        EXPECT_EQ(pc, startPc) << int(type);
        EXPECT_TRUE(untouchedExcept(0, 0)) << int(type);
    }
}

// The PC comes from the data record at 0200, not from the 12345678 in the type 05 record, and the
// address records do not use up the chance to set it.
TEST_F(HexLoaderTest, AddressRecordDoesNotHideTheFirstDataRecord) {
    const LoadResult result = load(intelRecord(0x0000, {0x00, 0x00}, 0x04) +
                                   intelRecord(0x0000, {0x12, 0x34, 0x56, 0x78}, 0x05) +
                                   intelRecord(0x0200, {0x99}) + intelEnd);
    EXPECT_EQ(result.count, 1);
    EXPECT_EQ(pc, 0x0200);
    EXPECT_TRUE(untouchedExcept(0x0200, 1));
}

// The good data record behind would set the PC to 0100 if the faulty address record were skipped
// instead of ending the load.
TEST_F(HexLoaderTest, AddressRecordChecksumIsStillChecked) {
    for (uint8_t type = 0x02; type <= 0x05; ++type) {
        pc = startPc;
        const LoadResult result =
            load(intelRecord(0x0000, {0x10, 0x00}, type, 1) + intelRecord(0x0100, {1}));
        EXPECT_EQ(result.outcome, LoadOutcome::BadChecksum) << int(type);
        EXPECT_EQ(pc, startPc) << int(type);
        EXPECT_TRUE(untouchedExcept(0, 0)) << int(type);
    }
}

// Type 01 ends a file through its zero length. With two data bytes it is stored like type 00, as
// are types 06 and FF, and its address sets the PC.
TEST_F(HexLoaderTest, OtherRecordTypesWithDataAreData) {
    for (uint8_t type : {0x01, 0x06, 0xFF}) {
        memory->fill(0xEE);
        pc = startPc;
        const LoadResult result = load(intelRecord(0x0500, {0xA1, 0xB2}, type) + intelEnd);
        EXPECT_EQ(result.count, 2) << int(type);
        EXPECT_EQ(pc, 0x0500) << int(type);
        EXPECT_EQ(bytesAt(0x0500, 2), (std::vector<uint8_t>{0xA1, 0xB2})) << int(type);
    }
}

// S0 and S5 are passed over, the S1 data are stored, and S9 ends the load, so the FF aimed at 0000
// never arrives.
TEST_F(HexLoaderTest, MotorolaRecords) {
    const LoadResult result = load("S00600004844521B\n" + s1Record(0x0120, {0x74, 0x41}) +
                                   "S5030002FA\n" + s1Record(0x0122, {0xF5, 0x99}) +
                                   "S9030000FC\n" + s1Record(0x0000, {0xFF}));
    EXPECT_EQ(result.outcome, LoadOutcome::Loaded);
    EXPECT_EQ(result.count, 4);
    EXPECT_EQ(pc, 0x0120);
    EXPECT_EQ(bytesAt(0x0120, 4), (std::vector<uint8_t>{0x74, 0x41, 0xF5, 0x99}));
    EXPECT_TRUE(untouchedExcept(0x0120, 4));
}

TEST_F(HexLoaderTest, MotorolaAndIntelMix) {
    const LoadResult result = load(s1Record(0x0010, {1}) + intelRecord(0x0011, {2}) + intelEnd);
    EXPECT_EQ(result.count, 2);
    EXPECT_EQ(pc, 0x0010);
}

TEST_F(HexLoaderTest, S1ChecksumIsOnesComplement) {
    // The record sums to 04 + 00 + 00 + 55 = 59, whose ones' complement is A6. Index 11 is the
    // last digit, after S1, two digits of count, four of address, two of data and the A. The 6
    // becomes 0, and A0 no longer matches.
    std::string record = s1Record(0x0000, {0x55});
    record[11] = record[11] == '0' ? '1' : '0';  // spoil the checksum's low digit
    EXPECT_EQ(load(record).outcome, LoadOutcome::BadChecksum);
    EXPECT_TRUE(untouchedExcept(0, 0));
    EXPECT_EQ(pc, startPc);
}

struct FailureCase {
    const char* name;
    std::string text;
    LoadOutcome outcome;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class HexLoaderFailureTest : public HexLoaderTest,
                             public ::testing::WithParamInterface<FailureCase> {};

// Good records before the bad one, and over them a program already in
// memory: a failed load keeps that program and the PC, and names the line.
TEST_P(HexLoaderFailureTest, StopsAtTheFaultChangingNothingAndNamesItsLine) {
    const FailureCase& c = GetParam();
    const std::string before = intelRecord(0x0100, {0x01, 0x02}) + "\n" + s1Record(0x0110, {0x03});
    const std::string after = intelRecord(0x0200, {0x77});
    const LoadResult result = load(before + c.text + after + intelEnd);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.line, 4u);
    const char* text = c.outcome == LoadOutcome::BadChecksum ? "Bad checksum" : "Invalid record format";
    EXPECT_EQ(report, std::string("\nPROG.HEX: ") + text + " (line 4)");
    EXPECT_EQ(pc, startPc);
    EXPECT_TRUE(untouchedExcept(0, 0));
}

// A line that does not start like a record is a format error; once it does, unreadable or missing
// digits give a bad checksum. An S1 count covers two address bytes and the checksum, so it cannot
// be below 3: S1020102FA fails although 02 + 01 + 02 = 05 has the complement FA. In the odd-digit
// row the sum 0C calls for F4, but only the F is there.
INSTANTIATE_TEST_SUITE_P(
    Table, HexLoaderFailureTest,
    ::testing::Values(
        FailureCase{"comment line", "; not a record\n", LoadOutcome::InvalidRecordFormat},
        FailureCase{"lower-case s", "s1040102030000\n", LoadOutcome::InvalidRecordFormat},
        FailureCase{"digit first", "1000\n", LoadOutcome::InvalidRecordFormat},
        FailureCase{"wrong checksum", intelRecord(0x0102, {3, 4}, 0x00, 0x80), LoadOutcome::BadChecksum},
        FailureCase{"non-hex data pair", ":03010200030G0500\n", LoadOutcome::BadChecksum},
        FailureCase{"non-hex length", ":G1010200FF\n", LoadOutcome::BadChecksum},
        FailureCase{"blank inside record", ":01 010200FF\n", LoadOutcome::BadChecksum},
        FailureCase{"pairs past end of line", ":0401020003\n", LoadOutcome::BadChecksum},
        FailureCase{"odd digit at end", ":020102000304F\n", LoadOutcome::BadChecksum},
        FailureCase{"missing checksum", ":0101020005\n", LoadOutcome::BadChecksum},
        FailureCase{"colon alone", ":\n", LoadOutcome::BadChecksum},
        FailureCase{"S1 count below 3", "S1020102FA\n", LoadOutcome::BadChecksum},
        FailureCase{"S1 cut short", "S105010203\n", LoadOutcome::BadChecksum},
        FailureCase{"address record of three bytes", intelRecord(0x0000, {0x00, 0x01, 0x00}, 0x04),
                    LoadOutcome::InvalidRecordFormat}),
    test::NamedAsPrinted());

TEST_F(HexLoaderTest, LineNumbersCountEveryLineAsATextReaderDoes) {
    // CR LF ends, a stray CR, blank lines and ten good records before the bad one.
    std::string text = "\r\n";
    for (uint16_t i = 0; i < 10; ++i) {
        const std::string record = intelRecord(static_cast<uint16_t>(i * 16), {static_cast<uint8_t>(i)});
        // Record 3 has its return inside the address and ends in a bare line feed; the others end
        // in CR LF. Neither form may add a line.
        text += i == 3 ? spliced(record, 5, "\r") : spliced(record, record.size() - 1, "\r");
    }
    text += intelRecord(0x0400, {1}, 0x00, 1);
    const LoadResult result = load(text + intelEnd);
    // The empty line is 1, the ten good records take 2 to 11, and the faulty one is 12.
    EXPECT_EQ(result.line, 12u);
    EXPECT_EQ(report, "\nPROG.HEX: Bad checksum (line 12)");
    EXPECT_TRUE(untouchedExcept(0, 0));
}

// Goes through loadProgramFile, so opening, block reads and system errors come into play.
class HexLoaderFileTest : public HexLoaderTest {
protected:
    std::string write(const std::string& name, const std::string& text) { return directory.write(name, text); }
    const test::ScratchDirectory directory{"tarno-loader"};
};

TEST_F(HexLoaderFileTest, LoadsAFileWithDosLineEnds) {
    // The two literals join into one record: 02 + 74 + 41 = B7, and 100 - B7 gives the checksum
    // 49.
    const std::string path =
        write("dos.hex", ":0200000074414" "9\r\n:00000001FF\r\n");
    const LoadResult result = loadFile(path);
    EXPECT_EQ(result.outcome, LoadOutcome::Loaded);
    EXPECT_EQ(report, "\n" + path + ": 2 bytes loaded");
    EXPECT_EQ(bytesAt(0, 2), (std::vector<uint8_t>{0x74, 0x41}));
    EXPECT_EQ(pc, 0x0000);
}

TEST_F(HexLoaderFileTest, RecordsAcrossReadBlocksLoad) {
    // 64 KB in 16-byte records with DOS line ends: far more than one read of the
    // file, so records and CR LF pairs straddle the block boundaries.
    std::vector<uint8_t> image(0x10000);
    // The odd factor 7 gives the 256 cells of a page different values, and the added page number
    // changes the value at the same offset of another page, so a record stored on the wrong page
    // shows.
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
    std::string text;
    for (std::size_t i = 0; i < image.size(); i += 16) {
        const std::string record = intelRecord(static_cast<uint16_t>(i), std::span(image).subspan(i, 16));
        // With CR LF a line has 45 characters, and 4096 lines make 184320.
        text += spliced(record, record.size() - 1, "\r");
    }
    const std::string path = write("big.hex", text + intelEnd);
    const LoadResult result = loadFile(path);
    EXPECT_EQ(result.outcome, LoadOutcome::Loaded);
    EXPECT_EQ(result.count, 65536u);
    EXPECT_TRUE(report.ends_with(": 65536 bytes loaded")) << report;
    EXPECT_EQ(pc, 0x0000);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), memory->begin()));
}

TEST_F(HexLoaderFileTest, AFailureAfterManyReadBlocksKeepsTheOldProgramAndCountsLinesAcrossBlocks) {
    // 40 000 records (over 800 KB, many reads of the file) overwrite all of memory; the last one is bad.
    std::string text;
    // The cast wraps the address every 4096 records, so memory is gone over almost ten times
    // before the fault.
    for (unsigned i = 0; i < 40000; ++i) text += intelRecord(static_cast<uint16_t>(i * 16), sequence(16, 0x11));
    // The sum 01 + 01 = 02 calls for the checksum FE, so FF is wrong.
    text += ":0100000001FF\n";
    const std::string path = write("late.hex", text + intelEnd);
    const LoadResult result = loadFile(path);
    EXPECT_EQ(result.outcome, LoadOutcome::BadChecksum);
    EXPECT_EQ(report, "\n" + path + ": Bad checksum (line 40001)");
    EXPECT_EQ(pc, startPc);
    EXPECT_TRUE(untouchedExcept(0, 0));
}

TEST_F(HexLoaderFileTest, ProgressCountsTheBytesReadUpToTheFilesSize) {
    const std::string text = test::intelDataRecords(0x0000, std::vector<uint8_t>(0x4000, 0x5A)) + intelEnd;
    const std::string path = write("progress.hex", text);
    std::vector<std::pair<uint64_t, uint64_t>> told;
    const LoadResult result = loadProgramFile(
        path, *memory, pc, LoadListener{collect(), {}, [&](uint64_t read, uint64_t size) { told.emplace_back(read, size); }});
    EXPECT_EQ(result.outcome, LoadOutcome::Loaded);
    // This must be an ASSERT: told.back() below is undefined on an empty list.
    ASSERT_GE(told.size(), 2u) << "a file of several read blocks is told more than once";
    for (std::size_t i = 0; i < told.size(); ++i) {
        EXPECT_EQ(told[i].second, text.size());
        // Each call must report more than the one before, so a second call at the same position,
        // for instance at the end of the file, would fail.
        if (i > 0) {
            EXPECT_GT(told[i].first, told[i - 1].first);
        }
    }
    EXPECT_EQ(told.back().first, text.size());
}

TEST_F(HexLoaderFileTest, TheReportCanShowAnotherNameThanTheOneOpened) {
    const std::string path = write("named.hex", intelRecord(0x0000, {1}));
    // The file is still opened by its path; only the report takes the listener's name. The
    // progress function is left empty, and the load must work without it.
    loadProgramFile(path, *memory, pc, LoadListener{collect(), "short...name.hex", {}});
    EXPECT_EQ(report, "\nshort...name.hex: 1 bytes loaded");
}

TEST_F(HexLoaderFileTest, CtrlZEndsAFile) {
    const std::string path = write("z.hex", intelRecord(0x0000, {9}) + "\x1A" + "rubbish\n");
    EXPECT_EQ(loadFile(path).outcome, LoadOutcome::Loaded);
    EXPECT_EQ((*memory)[0], 9);
}

TEST_F(HexLoaderFileTest, UnreachableFilesChangeNothingAndSayWhy) {
    const std::string missing = (directory / "missing.hex").string();
    // The first two names lead to no file and give the system's text. The directory and the device
    // exist, and are refused for not being regular files.
    const std::pair<std::string, const char*> cases[] = {
        {missing, "No such file or directory"},
        {"", "No such file or directory"},
        {directory.string(), "not a regular file"},
        {"/dev/null", "not a regular file"},
    };
    for (const auto& [name, why] : cases) {
        const LoadResult result = loadFile(name);
        EXPECT_EQ(result.outcome, LoadOutcome::UnableToAccess) << name;
        EXPECT_EQ(report, "\n" + name + ": Unable to access (" + why + ")") << name;
        EXPECT_EQ(pc, startPc) << name;
    }
    EXPECT_TRUE(untouchedExcept(0, 0));
}

TEST_F(HexLoaderFileTest, FifoIsRefusedWithoutWaitingForAWriter) {
    const std::string fifo = (directory / "pipe.hex").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto loading = std::async(std::launch::async, [&] { return loadFile(fifo); });
    if (loading.wait_for(test::patience) == std::future_status::timeout) {
        ADD_FAILURE() << "the load waits for a writer";
        // A writer that comes and goes lets the waiting open and read return.
        const int writer = ::open(fifo.c_str(), O_WRONLY);
        if (writer >= 0) ::close(writer);
    }
    const LoadResult result = loading.get();
    EXPECT_EQ(result.outcome, LoadOutcome::UnableToAccess);
    EXPECT_EQ(report, "\n" + fifo + ": Unable to access (not a regular file)");
    EXPECT_EQ(pc, startPc);
}

TEST_F(HexLoaderFileTest, ReadErrorIsAFailedLoadWithTheSystemsReason) {
    // A regular file to stat, whose reads at offset 0 fail with EIO.
    const LoadResult result = loadFile("/proc/self/mem");
    EXPECT_EQ(result.outcome, LoadOutcome::UnableToAccess);
    EXPECT_EQ(report, "\n/proc/self/mem: Unable to access (Input/output error)");
    EXPECT_EQ(pc, startPc);
}

// Mode 0 shuts out even the file's owner, so the open fails, and the system's reason must reach
// the report.
TEST_F(HexLoaderFileTest, UnreadableFileIsUnableToAccess) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads files whatever their mode";
    const std::string path = write("locked.hex", intelRecord(0x0000, {1}));
    ::chmod(path.c_str(), 0);
    EXPECT_EQ(loadFile(path).outcome, LoadOutcome::UnableToAccess);
    EXPECT_EQ(report, "\n" + path + ": Unable to access (Permission denied)");
    EXPECT_EQ(pc, startPc);
}

}  // namespace
}  // namespace tarno
