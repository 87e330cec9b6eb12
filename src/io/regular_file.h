#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarno {

// A file named by the user, open for reading, closed when it goes. Only a
// regular file is opened: anything else (a FIFO, a terminal, a device, a
// directory) is refused before it is opened, so that opening cannot wait for
// a writer or a carrier, nor take a terminal over, and a directory is not
// read as an empty file.
class RegularFile {
public:
    explicit RegularFile(const std::string& fileName);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // The size when it was opened; the bytes read so far.
    uint64_t size() const { return size_; }
    uint64_t read() const { return read_; }
    // Why the file could not be opened or read to its end: the system's
    // reason, or notRegular; empty while all is well.
    const std::string& failure() const { return failure_; }

    // The next piece of the text; empty at the end. A read error ends the
    // text and is kept in failure().
    std::string_view nextPiece();

    static constexpr std::string_view notRegular = "not a regular file";

private:
    int fd_ = -1;
    uint64_t size_ = 0;
    uint64_t read_ = 0;
    std::string failure_;
    std::array<char, 16384> block_{};
};

// The whole text of a regular file, or why it cannot be read.
struct FileText {
    std::string text;
    std::string failure;  // empty when the file was read to its end
};
FileText readRegularFile(const std::string& fileName);

}  // namespace tarno
