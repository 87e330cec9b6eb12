#include "io/hex_loader.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "cpu/hex_number.h"
#include "io/regular_file.h"

namespace tarno {
namespace {

constexpr char carriageReturn = 0x0D;
constexpr char endOfFileMark = 0x1A;  // Ctrl-Z
// The longest record there can be: an Intel record of 255 data bytes, a colon
// and 260 pairs. A longer line holds no valid record.
constexpr std::size_t maxLineLength = 1 + 2 * (1 + 2 + 1 + 255 + 1);

// The text of a file piece by piece; an empty piece ends it.
using TextSource = std::function<std::string_view()>;

struct Line {
    std::string_view text;
    bool tooLong = false;  // longer than any record: the text is not kept
};

// Splits a text as a text-mode line reader does: carriage returns vanish and
// Ctrl-Z ends the text. Reads only as far as the lines asked for, so a load
// that fails early stops reading.
class LineReader {
public:
    explicit LineReader(TextSource source) : source_(std::move(source)) {}

    std::optional<Line> next() {
        if (!available()) return std::nullopt;
        length_ = 0;
        while (available()) {
            const char c = piece_[position_++];
            if (c == endOfFileMark) {
                ended_ = true;
                break;
            }
            if (c == '\n') break;
            if (c == carriageReturn) continue;
            if (length_ == maxLineLength) return Line{{}, true};
            buffer_[length_++] = c;
        }
        return Line{std::string_view(buffer_.data(), length_)};
    }

private:
    bool available() {
        while (!ended_ && position_ == piece_.size()) {
            piece_ = source_();
            position_ = 0;
            if (piece_.empty()) ended_ = true;
        }
        return !ended_;
    }

    TextSource source_;
    std::string_view piece_;
    std::size_t position_ = 0;
    bool ended_ = false;
    std::array<char, maxLineLength> buffer_{};
    std::size_t length_ = 0;
};

// Reads the byte pairs of one record; it never reads past the end of its line.
class PairReader {
public:
    PairReader(std::string_view line, std::size_t start) : line_(line), position_(start) {}

    std::optional<uint8_t> next() {
        if (line_.size() - position_ < 2) return std::nullopt;
        const unsigned high = hexDigitValue(static_cast<unsigned char>(line_[position_]));
        const unsigned low = hexDigitValue(static_cast<unsigned char>(line_[position_ + 1]));
        if (high >= 16 || low >= 16) return std::nullopt;
        position_ += 2;
        return static_cast<uint8_t>(high * 16 + low);
    }

private:
    std::string_view line_;
    std::size_t position_;
};

enum class RecordResult { Next, End, InvalidFormat, BadChecksum };

constexpr uint32_t topOfMemory = 0xFFFF;

struct LoadState {
    MemoryBlock& memory;
    uint16_t& pc;
    uint64_t count = 0;
    uint64_t leftOut = 0;
    bool pcSet = false;
    // Set by the extended-address records; Intel record addresses count from it.
    uint32_t base = 0;

    // The PC follows the first data record that starts in the 64 KB, from its
    // address alone, so that a first record with a bad checksum still sets it.
    void startDataRecord(uint32_t address) {
        if (pcSet || address > topOfMemory) return;
        pc = static_cast<uint16_t>(address);
        pcSet = true;
    }
    void store(uint32_t address, uint8_t byte) {
        if (address > topOfMemory) {
            ++leftOut;
            return;
        }
        memory[address] = byte;
        ++count;
    }
};

constexpr uint8_t extendedSegmentAddress = 0x02;
constexpr uint8_t extendedLinearAddress = 0x04;

// Intel record types 02-05 carry segment and linear addresses, not bytes of
// program. 02 and 04 move the base of the records after them; 03 and 05 give
// an x86 start address, which means nothing here: the PC comes from the first
// data record.
constexpr bool isAddressRecordType(uint8_t type) { return type >= 0x02 && type <= 0x05; }

RecordResult loadIntelRecord(PairReader pairs, LoadState& state) {
    const auto length = pairs.next();
    if (!length) return RecordResult::BadChecksum;
    if (*length == 0) return RecordResult::End;
    const auto high = pairs.next();
    if (!high) return RecordResult::BadChecksum;
    const auto low = pairs.next();
    if (!low) return RecordResult::BadChecksum;
    const auto type = pairs.next();
    const bool addressRecord = type && isAddressRecordType(*type);
    const uint16_t offset = static_cast<uint16_t>(*high << 8 | *low);
    if (!addressRecord) state.startDataRecord(state.base + offset);
    if (!type) return RecordResult::BadChecksum;

    uint8_t sum = static_cast<uint8_t>(*length + *high + *low + *type);
    uint32_t value = 0;  // an address record's bytes, high first
    for (unsigned i = 0; i < *length; ++i) {
        const auto byte = pairs.next();
        if (!byte) return RecordResult::BadChecksum;
        sum = static_cast<uint8_t>(sum + *byte);
        if (addressRecord) {
            value = value << 8 | *byte;
        } else {
            // Within a record the address wraps inside its 64 KB above the base.
            state.store(state.base + static_cast<uint16_t>(offset + i), *byte);
        }
    }
    const auto checksum = pairs.next();
    if (!checksum || static_cast<uint8_t>(sum + *checksum) != 0) return RecordResult::BadChecksum;
    if (*type == extendedSegmentAddress || *type == extendedLinearAddress) {
        if (*length != 2) return RecordResult::InvalidFormat;
        state.base = *type == extendedSegmentAddress ? value << 4 : value << 16;
    }
    return RecordResult::Next;
}

RecordResult loadS1Record(PairReader pairs, LoadState& state) {
    // The count covers the two address bytes, the data and the checksum.
    const auto count = pairs.next();
    if (!count || *count < 3) return RecordResult::BadChecksum;
    const auto high = pairs.next();
    if (!high) return RecordResult::BadChecksum;
    const auto low = pairs.next();
    if (!low) return RecordResult::BadChecksum;
    uint16_t address = static_cast<uint16_t>(*high << 8 | *low);
    state.startDataRecord(address);

    const unsigned dataLength = *count - 3u;
    uint8_t sum = static_cast<uint8_t>(*count + *high + *low);
    for (unsigned i = 0; i < dataLength; ++i) {
        const auto byte = pairs.next();
        if (!byte) return RecordResult::BadChecksum;
        sum = static_cast<uint8_t>(sum + *byte);
        state.store(address++, *byte);
    }
    const auto checksum = pairs.next();
    if (!checksum || static_cast<uint8_t>(~sum) != *checksum) return RecordResult::BadChecksum;
    return RecordResult::Next;
}

RecordResult loadMotorolaRecord(std::string_view line, std::size_t afterS, LoadState& state) {
    const char kind = afterS < line.size() ? line[afterS] : '\0';
    if (kind == '9') return RecordResult::End;
    if (kind == '1') return loadS1Record(PairReader(line, afterS + 1), state);
    return RecordResult::Next;  // S0 headers, S2/S3 data, S5/S7/S8 and the rest
}

RecordResult loadLine(const Line& line, LoadState& state) {
    if (line.tooLong) return RecordResult::InvalidFormat;
    const std::size_t start = line.text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return RecordResult::Next;
    switch (line.text[start]) {
        case ':': return loadIntelRecord(PairReader(line.text, start + 1), state);
        case 'S': return loadMotorolaRecord(line.text, start + 1, state);
        default: return RecordResult::InvalidFormat;
    }
}

LoadResult loadRecords(TextSource source, MemoryBlock& memory, uint16_t& pc) {
    LoadState state{memory, pc};
    LineReader lines(std::move(source));
    uint64_t lineNumber = 0;
    const auto result = [&](LoadOutcome outcome) {
        const uint64_t line = outcome == LoadOutcome::Loaded ? 0 : lineNumber;
        return LoadResult{outcome, state.count, state.leftOut, line, {}};
    };
    while (const auto line = lines.next()) {
        ++lineNumber;
        switch (loadLine(*line, state)) {
            case RecordResult::Next: break;
            case RecordResult::End: return result(LoadOutcome::Loaded);
            case RecordResult::InvalidFormat: return result(LoadOutcome::InvalidRecordFormat);
            case RecordResult::BadChecksum: return result(LoadOutcome::BadChecksum);
        }
    }
    return result(LoadOutcome::Loaded);
}

// The records go into a copy of the memory and reach the memory and the PC
// only when the whole text has loaded: a load that fails half-way leaves the
// old program as it was. The copy is one block, whatever the file's size.
class ScratchLoad {
public:
    ScratchLoad(MemoryBlock& memory, uint16_t& pc)
        : memory_(memory), pc_(pc), copy_(std::make_unique<MemoryBlock>(memory)), copyPc_(pc) {}

    LoadResult run(TextSource source) { return loadRecords(std::move(source), *copy_, copyPc_); }
    void commit() {
        memory_ = *copy_;
        pc_ = copyPc_;
    }

private:
    MemoryBlock& memory_;
    uint16_t& pc_;
    std::unique_ptr<MemoryBlock> copy_;
    uint16_t copyPc_;
};

void reportName(std::string_view fileName, const LoadReport& report) {
    std::string line = "\n";
    line += fileName;
    line += ": ";
    report(line);
}

}  // namespace

std::string loadOutcomeText(const LoadResult& result) {
    const std::string where = result.line == 0 ? "" : " (line " + std::to_string(result.line) + ")";
    switch (result.outcome) {
        case LoadOutcome::Loaded: {
            std::string text = std::to_string(result.count) + " bytes loaded";
            if (result.leftOut != 0) text += ", " + std::to_string(result.leftOut) + " above FFFF left out";
            return text;
        }
        case LoadOutcome::UnableToAccess:
            return result.reason.empty() ? "Unable to access" : "Unable to access (" + result.reason + ")";
        case LoadOutcome::InvalidRecordFormat: return "Invalid record format" + where;
        case LoadOutcome::BadChecksum: return "Bad checksum" + where;
    }
    return {};
}

LoadResult loadProgramText(std::string_view fileName, std::string_view contents,
                           MemoryBlock& memory, uint16_t& pc, const LoadReport& report) {
    reportName(fileName, report);
    bool given = false;
    ScratchLoad load(memory, pc);
    const LoadResult result = load.run([&]() {
        if (given) return std::string_view();
        given = true;
        return contents;
    });
    if (result.outcome == LoadOutcome::Loaded) load.commit();
    report(loadOutcomeText(result));
    return result;
}

LoadResult loadProgramFile(const std::string& fileName, MemoryBlock& memory, uint16_t& pc,
                           const LoadListener& listener) {
    reportName(listener.shownName.empty() ? std::string_view(fileName) : listener.shownName, listener.report);
    RegularFile file(fileName);
    LoadResult result{LoadOutcome::UnableToAccess, 0, 0, 0, {}};
    if (file.isOpen()) {
        ScratchLoad load(memory, pc);
        result = load.run([&] {
            const std::string_view piece = file.nextPiece();
            if (listener.progress && !piece.empty()) listener.progress(file.read(), file.size());
            return piece;
        });
        // A read error fails the load whatever the records read so far said:
        // the rest of the file was never seen.
        if (!file.failure().empty()) result = LoadResult{LoadOutcome::UnableToAccess, result.count, 0, 0, file.failure()};
        if (result.outcome == LoadOutcome::Loaded) load.commit();
    } else {
        result.reason = file.failure();
    }
    listener.report(loadOutcomeText(result));
    return result;
}

LoadResult loadProgramFile(const std::string& fileName, MemoryBlock& memory, uint16_t& pc,
                           const LoadReport& report) {
    return loadProgramFile(fileName, memory, pc, LoadListener{report, {}, {}});
}

}  // namespace tarno
