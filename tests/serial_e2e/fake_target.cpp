// A target board for the hardware emulation link on a pseudo-terminal, for
// the end-to-end tests: answers read requests from a register file, applies
// writes, and logs every byte it receives.
// Usage: serial_fake_target NAME-FILE LOG-FILE [late=MS] [ADDR=VALUE]...   (hexadecimal)
// late=MS answers the first read request MS milliseconds late, as a target
// busy for a moment does, and the rest at once.
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: serial_fake_target NAME-FILE LOG-FILE [ADDR=VALUE]...\n");
        return 2;
    }
    std::array<uint8_t, 128> registers{};
    unsigned lateMs = 0;
    for (int i = 3; i < argc; ++i) {
        if (std::sscanf(argv[i], "late=%u", &lateMs) == 1) continue;
        unsigned address = 0, value = 0;
        if (std::sscanf(argv[i], "%x=%x", &address, &value) != 2 || address < 0x80 || address > 0xFF) return 2;
        registers[address - 0x80] = static_cast<uint8_t>(value);
    }
    int master = -1, slave = -1;
    std::array<char, 128> name{};
    if (::openpty(&master, &slave, name.data(), nullptr, nullptr) != 0) return 1;
    termios t{};
    ::tcgetattr(slave, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave, TCSANOW, &t);
    ::close(slave);

    FILE* log = std::fopen(argv[2], "w");
    if (log == nullptr) return 1;
    // The name goes out last, so that a reader who sees it finds the target ready.
    const std::string nameFile = argv[1];
    FILE* out = std::fopen((nameFile + ".part").c_str(), "w");
    if (out == nullptr) return 1;
    std::fprintf(out, "%s\n", name.data());
    std::fclose(out);
    std::rename((nameFile + ".part").c_str(), nameFile.c_str());

    int writeAddress = -1;  // the register of a write whose value is still to come
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0) continue;
        if ((p.revents & POLLIN) == 0) {
            ::usleep(1000);  // no client on the line yet
            continue;
        }
        uint8_t byte;
        if (::read(master, &byte, 1) != 1) continue;
        std::fprintf(log, "%02X ", byte);
        std::fflush(log);
        if (writeAddress >= 0) {
            registers[static_cast<std::size_t>(writeAddress)] = byte;
            writeAddress = -1;
        } else if ((byte & 0x80) != 0) {
            if (lateMs > 0) {
                ::usleep(lateMs * 1000);
                lateMs = 0;
            }
            const uint8_t value = registers[byte - 0x80];
            if (::write(master, &value, 1) != 1) return 1;
        } else {
            writeAddress = byte;
        }
    }
}
