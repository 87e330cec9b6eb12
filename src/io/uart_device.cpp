#include "io/uart_device.h"

// termios2 rather than <termios.h>: it takes any rate as a number, and the
// link's 28 800 and 14 400 baud have no B-constant.
#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "io/line_restore.h"

namespace tarno {
namespace {

std::string systemReason(int error) { return std::strerror(error); }

// The B-constant of a rate that has one, so that tools reading the line with
// the old interface see the rate; BOTHER and the number for the others.
tcflag_t rateCode(uint32_t baud) {
    constexpr std::pair<uint32_t, tcflag_t> codes[] = {
        {300, B300},     {600, B600},     {1200, B1200},   {2400, B2400},     {4800, B4800},
        {9600, B9600},   {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
    };
    for (const auto& [rate, code] : codes)
        if (rate == baud) return code;
    return BOTHER;
}

// Raw 8N1 without flow control; CLOCAL so that no modem line holds up an open or a read.
int programLine(int fd, const LineSettings& line) {
    struct termios2 t {};
    if (::ioctl(fd, TCGETS2, &t) != 0) return errno;
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON |
                                        IXOFF | IXANY | INPCK);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS | CBAUD | (CBAUD << IBSHIFT));
    const tcflag_t code = rateCode(line.baud);
    t.c_cflag |= CS8 | CREAD | CLOCAL | code | (code << IBSHIFT);
    t.c_ispeed = line.baud;
    t.c_ospeed = line.baud;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    if (::ioctl(fd, TCSETS2, &t) != 0) return errno;

    // A pseudo-terminal has no modem lines; that is no reason to refuse it.
    int set = TIOCM_DTR | (line.rts ? TIOCM_RTS : 0);
    int clear = line.rts ? 0 : TIOCM_RTS;
    if (::ioctl(fd, TIOCMBIS, &set) != 0 && errno != ENOTTY && errno != EINVAL) return errno;
    if (clear != 0 && ::ioctl(fd, TIOCMBIC, &clear) != 0 && errno != ENOTTY && errno != EINVAL) return errno;
    return 0;
}

int openDevice(const std::string& path) {
    return ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

timespec toTimespec(std::chrono::nanoseconds wait) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
    return timespec{static_cast<time_t>(seconds.count()), static_cast<long>((wait - seconds).count())};
}

// Waits up to limit for the events; gives the events seen (0 on time-out) or -1 with errno.
int waitFor(int fd, short events, std::chrono::nanoseconds limit) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + limit;
    for (;;) {
        pollfd p{fd, events, 0};
        const auto left = std::max(std::chrono::nanoseconds::zero(), deadline - Clock::now());
        const timespec wait = toTimespec(left);
        const int n = ::ppoll(&p, 1, &wait, nullptr);
        if (n > 0) return p.revents;
        if (n == 0) return 0;
        if (errno != EINTR) return -1;
    }
}

}  // namespace

UartOpening UartDevice::open(const std::string& path, const LineSettings& line) {
    UartOpening result;
    int fd = -1;
    int slaveFd = -1;
    int restoreSlot = -1;
    std::string name = path;
    const auto refuse = [&](std::string why) {
        lineRestore::restore(restoreSlot);
        if (fd >= 0) ::close(fd);
        if (slaveFd >= 0) ::close(slaveFd);
        result.error = name + ": " + why;
        return std::move(result);
    };

    if (path == pseudoTerminalName) {
        name = "pseudo-terminal";
        fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return refuse(systemReason(errno));
        std::array<char, 128> slaveName{};
        if (::grantpt(fd) != 0 || ::unlockpt(fd) != 0 || ::ptsname_r(fd, slaveName.data(), slaveName.size()) != 0)
            return refuse(systemReason(errno));
        name = slaveName.data();
        if (::fcntl(fd, F_SETFL, O_NONBLOCK) != 0) return refuse(systemReason(errno));
        slaveFd = openDevice(name);
        if (slaveFd < 0) return refuse(systemReason(errno));
        // The line discipline sits on the slave side; programming it there
        // keeps what arrives from a client byte for byte.
        if (const int error = programLine(slaveFd, line)) return refuse(systemReason(error));
    } else {
        fd = openDevice(path);
        if (fd < 0) return refuse(systemReason(errno));
        if (::isatty(fd) == 0) return refuse("not a serial device");
        // Opening the multiplexer makes a new pseudo-terminal whose other end
        // nobody knows the name of: no program could ever reach the line.
        if (unsigned number = 0; ::ioctl(fd, TIOCGPTN, &number) == 0)
            return refuse("a new pseudo-terminal that no other program can reach (pty makes one and tells its name)");
        // Whoever uses the device after us finds it as it was.
        restoreSlot = lineRestore::remember(fd);
        if (const int error = programLine(fd, line)) return refuse(systemReason(error));
        // Whatever an earlier user of the port left in it is not for us.
        ::ioctl(fd, TCFLSH, TCIOFLUSH);
    }
    struct stat device {};
    const int lineFd = slaveFd >= 0 ? slaveFd : fd;
    if (::fstat(lineFd, &device) != 0) return refuse(systemReason(errno));
    result.device.reset(new UartDevice(fd, slaveFd, restoreSlot, device.st_rdev, std::move(name)));
    return result;
}

UartDevice::UartDevice(int fd, int slaveFd, int restoreSlot, dev_t deviceNumber, std::string name)
    : fd_(fd), slaveFd_(slaveFd), restoreSlot_(restoreSlot), deviceNumber_(deviceNumber), name_(std::move(name)) {}

std::optional<dev_t> deviceNumberOf(const std::string& path) {
    struct stat found {};
    if (::stat(path.c_str(), &found) != 0 || !S_ISCHR(found.st_mode)) return std::nullopt;
    return found.st_rdev;
}

UartDevice::~UartDevice() {
    if (slaveFd_ >= 0 && !failed()) {
        // Closing our end hangs the line up, and the client loses what it has
        // not read yet: give it up to a second to take the last bytes, as a
        // UART sends its last bytes before the port closes. Bytes reach the
        // client's queue a little after they were written, so the queue must
        // stay empty for a while before the line counts as clear.
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::seconds(1);
        auto emptySince = Clock::now();
        int waiting = 0;
        while (::ioctl(slaveFd_, FIONREAD, &waiting) == 0 && Clock::now() < deadline) {
            if (waiting > 0) emptySince = Clock::now();
            if (Clock::now() - emptySince > std::chrono::milliseconds(20)) break;
            const timespec nap{0, 2'000'000};
            ::nanosleep(&nap, nullptr);
        }
    }
    if (restoreSlot_ >= 0) {
        // The last bytes go out at the rate they were written for, as long
        // as the line takes them at all.
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::seconds(1);
        int queued = 0;
        while (!failed() && ::ioctl(fd_, TIOCOUTQ, &queued) == 0 && queued > 0 && Clock::now() < deadline) {
            const timespec nap{0, 2'000'000};
            ::nanosleep(&nap, nullptr);
        }
        lineRestore::restore(restoreSlot_);
    }
    ::close(fd_);
    if (slaveFd_ >= 0) ::close(slaveFd_);
}

// A line whose far end has gone (a pseudo-terminal's other side closed, an
// adapter unplugged) is hung up: a write or a drain meets EIO, a read meets
// the end, a poll POLLHUP. Which of them comes first depends on the moment
// the line went, so all of them give the one reason.
bool UartDevice::fail(int error) {
    pollfd p{fd_, 0, 0};
    if (error == EIO && ::poll(&p, 1, 0) == 1 && (p.revents & POLLHUP) != 0) return fail("closed at the far end");
    return fail(systemReason(error));
}

bool UartDevice::fail(std::string_view why) {
    if (failure_.empty()) failure_ = name_ + ": " + std::string(why);
    return false;
}

bool UartDevice::configure(const LineSettings& line) {
    if (failed()) return false;
    if (const int error = programLine(pseudoTerminal() ? slaveFd_ : fd_, line)) return fail(error);
    return true;
}

std::optional<LineStatus> UartDevice::status() {
    if (failed()) return std::nullopt;
    pollfd p{fd_, POLLIN | POLLOUT, 0};
    int n;
    do {
        n = ::poll(&p, 1, 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        fail(errno);
        return std::nullopt;
    }
    if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        // The reason is what a read of the dead line gives.
        uint8_t byte;
        const ssize_t got = ::read(fd_, &byte, 1);
        fail(got < 0 && errno != EAGAIN ? systemReason(errno) : "closed at the far end");
        return std::nullopt;
    }
    LineStatus status;
    status.dataReady = (p.revents & POLLIN) != 0;
    // Room for a byte is not enough: on a real port the bytes queued for the
    // line must also have gone, or TI would run ahead of the wire.
    int queued = 0;
    status.transmitterEmpty = (p.revents & POLLOUT) != 0 && (::ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued == 0);
    return status;
}

std::optional<uint8_t> UartDevice::takeByte() {
    if (failed()) return std::nullopt;
    for (;;) {
        uint8_t byte;
        const ssize_t got = ::read(fd_, &byte, 1);
        if (got == 1) return byte;
        if (got == 0) {
            fail("closed at the far end");
            return std::nullopt;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN) fail(errno);
        return std::nullopt;
    }
}

bool UartDevice::putByte(uint8_t byte) {
    if (failed()) return false;
    for (;;) {
        const ssize_t put = ::write(fd_, &byte, 1);
        if (put == 1) return true;
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && errno == EAGAIN) return true;  // lost, as on a busy transmitter
        return fail(put < 0 ? errno : EIO);
    }
}

bool UartDevice::sendByte(uint8_t byte, std::chrono::milliseconds limit) {
    if (failed()) return false;
    for (;;) {
        const int events = waitFor(fd_, POLLOUT, limit);
        if (events < 0) return fail(errno);
        if (events == 0) return fail("the device takes no bytes");
        if ((events & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            status();  // finds the reason
            return fail("closed at the far end");
        }
        const ssize_t put = ::write(fd_, &byte, 1);
        if (put == 1) break;
        if (put < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        return fail(put < 0 ? errno : EIO);
    }
    // Until the byte has left the device.
    while (::ioctl(fd_, TCSBRK, 1) != 0) {
        if (errno != EINTR) return fail(errno);
    }
    return true;
}

std::optional<uint8_t> UartDevice::waitByte(std::chrono::microseconds limit) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + limit;
    while (!failed()) {
        if (const auto byte = takeByte()) return byte;
        if (failed()) break;
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero()) break;
        const int events = waitFor(fd_, POLLIN, left);
        if (events < 0) {
            fail(errno);
            break;
        }
        if (events == 0) break;
        if ((events & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            status();
            break;
        }
    }
    return std::nullopt;
}

void UartDevice::discardInput() {
    if (failed()) return;
    ::ioctl(fd_, TCFLSH, TCIFLUSH);
    // What the flush cannot reach (bytes already on their way up) is read
    // away, as much as a full receive buffer holds, so that a far end that
    // never stops sending cannot hold us here.
    for (int i = 0; i < 4096 && takeByte(); ++i) {
    }
}

}  // namespace tarno
