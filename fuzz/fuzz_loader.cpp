// Arbitrary program-file contents through the loader, from memory and from a
// file: whatever the bytes, loading must neither crash nor read or write out
// of bounds, must report, and a successful load that counts no byte must have
// stored none. Read from a file, in the loader's pieces, the same bytes must
// load exactly as they do from memory, and the progress it tells must grow
// within the file's size (an end record ends the reading early).
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "io/hex_loader.h"

namespace {

// The input as a file of its own that leaves nothing behind: a memory file
// reached through /proc, or else a scratch file removed at once.
class InputFile {
public:
    explicit InputFile(std::string_view contents) {
        fd_ = memfd_create("fuzz.hex", MFD_CLOEXEC);
        if (fd_ >= 0 && ::access("/proc/self/fd", F_OK) == 0) {
            name_ = "/proc/self/fd/" + std::to_string(fd_);
        } else {
            if (fd_ >= 0) ::close(fd_);
            const char* directory = std::getenv("TMPDIR");
            std::string pattern = std::string(directory != nullptr && *directory != 0 ? directory : "/tmp") + "/fuzz-loader-XXXXXX";
            fd_ = mkstemp(pattern.data());
            if (fd_ < 0) __builtin_trap();
            name_ = pattern;
            scratch_ = true;
        }
        for (std::string_view rest = contents; !rest.empty();) {
            const ssize_t n = ::write(fd_, rest.data(), rest.size());
            if (n <= 0) __builtin_trap();
            rest.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    ~InputFile() {
        if (scratch_) ::unlink(name_.c_str());
        ::close(fd_);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    const std::string& name() const { return name_; }

private:
    int fd_ = -1;
    std::string name_;
    bool scratch_ = false;
};

struct Load {
    tarno::LoadResult result;
    std::unique_ptr<tarno::MemoryBlock> memory;
    uint16_t pc;
    std::string report;
};

Load fresh() {
    Load load{tarno::LoadResult{.outcome = tarno::LoadOutcome::UnableToAccess}, std::make_unique<tarno::MemoryBlock>(),
              0x1234, {}};
    load.memory->fill(0x00);
    return load;
}

Load fromText(std::string_view contents) {
    Load load = fresh();
    load.result = tarno::loadProgramText("fuzz.hex", contents, *load.memory, load.pc,
                                         [&](std::string_view text) { load.report += text; });
    return load;
}

Load fromFile(std::string_view contents) {
    const InputFile file(contents);
    Load load = fresh();
    uint64_t lastRead = 0;
    const tarno::LoadListener listener{
        [&](std::string_view text) { load.report += text; }, "fuzz.hex",
        [&](uint64_t read, uint64_t size) {
            if (read <= lastRead || read > size || size != contents.size()) __builtin_trap();
            lastRead = read;
        }};
    load.result = tarno::loadProgramFile(file.name(), *load.memory, load.pc, listener);
    return load;
}

bool sameLoad(const Load& x, const Load& y) {
    return x.result.outcome == y.result.outcome && x.result.count == y.result.count &&
           x.result.leftOut == y.result.leftOut && x.result.line == y.result.line && x.pc == y.pc &&
           *x.memory == *y.memory && x.report == y.report;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view contents(reinterpret_cast<const char*>(data), size);
    const Load text = fromText(contents);
    if (text.report.empty()) __builtin_trap();  // every load reports at least the name line
    const bool storedNothing = text.result.outcome == tarno::LoadOutcome::Loaded && text.result.count == 0;
    if (storedNothing) {
        bool anyByte = false;
        for (uint8_t b : *text.memory) anyByte |= b != 0;
        if (anyByte) __builtin_trap();
    }
    (void)tarno::loadOutcomeText(text.result);

    if (!sameLoad(text, fromFile(contents))) __builtin_trap();
    return 0;
}
