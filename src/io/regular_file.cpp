/*
 * Checks that a name leads to a regular file, opens it and hands its contents out block by block;
 * readRegularFile joins the blocks into one string, or gives only the failure.
 */
#include "io/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tarno {

RegularFile::RegularFile(const std::string& fileName) {
    struct stat info {};
    if (::stat(fileName.c_str(), &info) != 0) {
        failure_ = std::strerror(errno);
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        failure_ = notRegular;
        return;
    }
    // The name may have been swapped for something else since the stat.
    fd_ = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) {
        failure_ = std::strerror(errno);
    } else if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        failure_ = notRegular;
        ::close(fd_);
        // Makes isOpen() false and keeps the destructor from closing the same number twice.
        fd_ = -1;
    } else {
        size_ = static_cast<uint64_t>(info.st_size);
    }
}

RegularFile::~RegularFile() {
    if (fd_ >= 0) ::close(fd_);
}

// Needs an open file. The view points into block_, so the next call overwrites it; an empty one
// means the end or an error, which failure() tells apart.
std::string_view RegularFile::nextPiece() {
    for (;;) {
        const ssize_t got = ::read(fd_, block_.data(), block_.size());
        if (got > 0) {
            read_ += static_cast<uint64_t>(got);
            return std::string_view(block_.data(), static_cast<std::size_t>(got));
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) failure_ = std::strerror(errno);
        return std::string_view();
    }
}

FileText readRegularFile(const std::string& fileName) {
    FileText result;
    RegularFile file(fileName);
    if (!file.isOpen()) {
        result.failure = file.failure();
        return result;
    }
    for (std::string_view piece = file.nextPiece(); !piece.empty(); piece = file.nextPiece()) result.text += piece;
    if (!file.failure().empty()) {
        // An error midway leaves the earlier pieces here; dropped, they cannot pass for the whole
        // file.
        result.text.clear();
        result.failure = file.failure();
    }
    return result;
}

}  // namespace tarno
