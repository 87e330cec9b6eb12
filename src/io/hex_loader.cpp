#include "io/hex_loader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "io/hex_digits.h"

namespace tarno {
namespace {

constexpr char carriageReturn = 0x0D;
constexpr char endOfFileMark = 0x1A;  // Ctrl-Z
// The line buffer holds 80 characters with the terminator; the rest of a
// longer line comes back as a line of its own.
constexpr std::size_t maxLineLength = 79;

// The text of a file piece by piece; an empty piece ends it.
using TextSource = std::function<std::string_view()>;

// Splits a text as a text-mode line reader does: carriage returns vanish,
// Ctrl-Z ends the text, and no line is longer than the buffer. Reads only as
// far as the lines asked for, so a load that fails early stops reading.
class LineReader {
public:
    explicit LineReader(TextSource source) : source_(std::move(source)) {}

    std::optional<std::string_view> next() {
        if (!available()) return std::nullopt;
        length_ = 0;
        while (length_ < maxLineLength && available()) {
            const char c = piece_[position_++];
            if (c == endOfFileMark) {
                ended_ = true;
                break;
            }
            if (c == '\n') break;
            if (c != carriageReturn) buffer_[length_++] = c;
        }
        return std::string_view(buffer_.data(), length_);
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

struct LoadState {
    MemoryBlock& memory;
    uint16_t& pc;
    uint16_t count = 0;

    // The PC follows the first data record, from its address alone, so that a
    // first record with a bad checksum still sets it.
    void startDataRecord(uint16_t address) {
        if (count == 0) pc = address;
    }
};

// Intel record types 02-05 carry segment and linear addresses, not bytes of
// program: they are checked, then passed over.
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
    uint16_t address = static_cast<uint16_t>(*high << 8 | *low);
    if (!addressRecord) state.startDataRecord(address);
    if (!type) return RecordResult::BadChecksum;

    uint8_t sum = static_cast<uint8_t>(*length + *high + *low + *type);
    for (unsigned i = 0; i < *length; ++i) {
        const auto byte = pairs.next();
        if (!byte) return RecordResult::BadChecksum;
        sum = static_cast<uint8_t>(sum + *byte);
        if (!addressRecord) state.memory[address++] = *byte;
    }
    const auto checksum = pairs.next();
    if (!checksum || static_cast<uint8_t>(sum + *checksum) != 0) return RecordResult::BadChecksum;
    if (!addressRecord) state.count = static_cast<uint16_t>(state.count + *length);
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
        state.memory[address++] = *byte;
    }
    const auto checksum = pairs.next();
    if (!checksum || static_cast<uint8_t>(~sum) != *checksum) return RecordResult::BadChecksum;
    state.count = static_cast<uint16_t>(state.count + dataLength);
    return RecordResult::Next;
}

RecordResult loadMotorolaRecord(std::string_view line, std::size_t afterS, LoadState& state) {
    const char kind = afterS < line.size() ? line[afterS] : '\0';
    if (kind == '9') return RecordResult::End;
    if (kind == '1') return loadS1Record(PairReader(line, afterS + 1), state);
    return RecordResult::Next;  // S0 headers, S2/S3 data, S5/S7/S8 and the rest
}

RecordResult loadLine(std::string_view line, LoadState& state) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) return RecordResult::Next;
    switch (line[start]) {
        case ':': return loadIntelRecord(PairReader(line, start + 1), state);
        case 'S': return loadMotorolaRecord(line, start + 1, state);
        default: return RecordResult::InvalidFormat;
    }
}

LoadResult loadRecords(TextSource source, MemoryBlock& memory, uint16_t& pc) {
    LoadState state{memory, pc};
    LineReader lines(std::move(source));
    while (const auto line = lines.next()) {
        switch (loadLine(*line, state)) {
            case RecordResult::Next: break;
            case RecordResult::End: return {LoadOutcome::Loaded, state.count};
            case RecordResult::InvalidFormat: return {LoadOutcome::InvalidRecordFormat, state.count};
            case RecordResult::BadChecksum: return {LoadOutcome::BadChecksum, state.count};
        }
    }
    return {LoadOutcome::Loaded, state.count};
}

// An open file that is not a directory; closed when it goes.
class ProgramFile {
public:
    explicit ProgramFile(const std::string& fileName) : fd_(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC)) {
        struct stat info {};
        if (fd_ >= 0 && (::fstat(fd_, &info) != 0 || S_ISDIR(info.st_mode))) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~ProgramFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    ProgramFile(const ProgramFile&) = delete;
    ProgramFile& operator=(const ProgramFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }

    // A read error ends the text as the end of the file would.
    std::string_view nextPiece() {
        for (;;) {
            const ssize_t got = ::read(fd_, block_.data(), block_.size());
            if (got < 0 && errno == EINTR) continue;
            return got > 0 ? std::string_view(block_.data(), static_cast<std::size_t>(got))
                           : std::string_view();
        }
    }

private:
    int fd_;
    std::array<char, 16384> block_{};
};

void reportName(std::string_view fileName, const LoadReport& report) {
    std::string line = "\n";
    line += fileName;
    line += ": ";
    report(line);
}

}  // namespace

std::string loadOutcomeText(const LoadResult& result) {
    switch (result.outcome) {
        case LoadOutcome::Loaded: return std::to_string(result.count) + " bytes loaded";
        case LoadOutcome::UnableToAccess: return "Unable to access";
        case LoadOutcome::InvalidRecordFormat: return "Invalid record format";
        case LoadOutcome::BadChecksum: return "Bad checksum";
    }
    return {};
}

LoadResult loadProgramText(std::string_view fileName, std::string_view contents,
                           MemoryBlock& memory, uint16_t& pc, const LoadReport& report) {
    reportName(fileName, report);
    bool given = false;
    const LoadResult result = loadRecords(
        [&]() {
            if (given) return std::string_view();
            given = true;
            return contents;
        },
        memory, pc);
    report(loadOutcomeText(result));
    return result;
}

LoadResult loadProgramFile(const std::string& fileName, MemoryBlock& memory, uint16_t& pc,
                           const LoadReport& report) {
    reportName(fileName, report);
    ProgramFile file(fileName);
    const LoadResult result = file.isOpen()
                                  ? loadRecords([&] { return file.nextPiece(); }, memory, pc)
                                  : LoadResult{LoadOutcome::UnableToAccess, 0};
    report(loadOutcomeText(result));
    return result;
}

}  // namespace tarno
