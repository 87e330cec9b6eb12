#pragma once
// Serial lines without serial hardware: a pseudo-terminal whose slave end
// TARNO opens as its device while the test holds the master end, and a fake
// target board on such a line.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/patience.h"

namespace tarno::test {

using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

// The far end of a serial line.
class TestLine {
public:
    TestLine() {
        std::array<char, 128> name{};
        int slave = -1;
        if (::openpty(&master_, &slave, name.data(), nullptr, nullptr) != 0) throw std::runtime_error("openpty");
        // Raw on both sides until TARNO programs the line itself.
        termios t{};
        ::tcgetattr(slave, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(slave, TCSANOW, &t);
        ::close(slave);
        path_ = name.data();
    }
    ~TestLine() { closeMaster(); }
    TestLine(const TestLine&) = delete;
    TestLine& operator=(const TestLine&) = delete;

    // The device path for TARNO.
    const std::string& path() const { return path_; }
    int fd() const { return master_; }

    void send(const Bytes& bytes) const {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Up to count bytes, waiting at most limit for each.
    Bytes receive(std::size_t count, std::chrono::milliseconds limit = 1000ms) const {
        Bytes got;
        while (got.size() < count) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(limit.count())) <= 0 || (p.revents & POLLIN) == 0) break;
            uint8_t byte;
            if (::read(master_, &byte, 1) != 1) break;
            got.push_back(byte);
        }
        return got;
    }
    // Everything that has arrived within a short while.
    Bytes drain() const { return receive(1 << 20, 50ms); }

    // Puts the settings of a user's terminal line on it, as `stty sane` at
    // 38400 baud leaves them, and gives them as the line then holds them.
    termios makeSane() const {
        termios t{};
        ::tcgetattr(master_, &t);
        t.c_iflag = BRKINT | ICRNL | IMAXBEL | IXON | IUTF8;
        t.c_oflag = OPOST | ONLCR;
        t.c_cflag = CS8 | CREAD | HUPCL;
        t.c_lflag = ISIG | ICANON | IEXTEN | ECHO | ECHOE | ECHOK | ECHOCTL | ECHOKE;
        ::cfsetspeed(&t, B38400);
        ::tcsetattr(master_, TCSANOW, &t);
        return settings();
    }
    termios settings() const {
        termios t{};
        ::tcgetattr(master_, &t);
        return t;
    }

    // The line goes dead for TARNO, as when an adapter is unplugged.
    void closeMaster() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

private:
    int master_ = -1;
    std::string path_;
};

// A target board on the far end: a register file for the direct addresses
// 80-FF that answers read requests at once and applies writes, and keeps
// every byte it received in order.
class FakeTarget {
public:
    // TooLate answers every request after the lateness, LateOnce only the
    // first and the rest at once.
    enum class Answer { AtOnce, Never, TooLate, LateOnce };

    explicit FakeTarget(TestLine& line, Answer answer = Answer::AtOnce,
                        std::chrono::milliseconds lateness = 150ms)
        : line_(line), answer_(answer), lateness_(lateness) {
        registers.fill(0x00);
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeTarget() {
        stop_ = true;
        thread_.join();
    }

    std::array<uint8_t, 128> registers{};  // written by the thread only while serving
    uint8_t reg(uint8_t address) {
        std::lock_guard lock(mutex_);
        return registers[address & 0x7F];
    }
    void setReg(uint8_t address, uint8_t value) {
        std::lock_guard lock(mutex_);
        registers[address & 0x7F] = value;
    }

    // The bytes received so far, once count of them have come. The limit
    // only keeps a test whose bytes never come from hanging.
    Bytes received(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, receiveLimit, [&] { return received_.size() >= count; });
        return received_;
    }
    // The bytes received before the given ones, once those have come last:
    // a test sends them after the bytes it looks at, and the line keeps the
    // order, so that nothing is still on its way when they are read.
    Bytes receivedBefore(const Bytes& last) {
        std::unique_lock lock(mutex_);
        const auto endsThere = [&] {
            return received_.size() >= last.size() &&
                   std::equal(last.begin(), last.end(), received_.end() - static_cast<std::ptrdiff_t>(last.size()));
        };
        if (!changed_.wait_for(lock, receiveLimit, endsThere)) return received_;
        return Bytes(received_.begin(), received_.end() - static_cast<std::ptrdiff_t>(last.size()));
    }
    void clear() {
        std::lock_guard lock(mutex_);
        received_.clear();
    }

private:
    static constexpr auto receiveLimit = patience;

    std::optional<uint8_t> next() {
        while (!stop_) {
            pollfd p{line_.fd(), POLLIN, 0};
            if (::poll(&p, 1, 10) > 0 && (p.revents & POLLIN) != 0) {
                uint8_t byte;
                if (::read(line_.fd(), &byte, 1) == 1) {
                    std::lock_guard lock(mutex_);
                    received_.push_back(byte);
                    changed_.notify_all();
                    return byte;
                }
            }
            // Until TARNO has the slave end open the master reports a hang-up at once.
            if ((p.revents & POLLIN) == 0) std::this_thread::sleep_for(1ms);
        }
        return std::nullopt;
    }

    void serve() {
        while (const auto first = next()) {
            if ((*first & 0x80) != 0) {
                if (answer_ == Answer::Never) continue;
                if (answer_ == Answer::TooLate) std::this_thread::sleep_for(lateness_);
                if (answer_ == Answer::LateOnce) {
                    std::this_thread::sleep_for(lateness_);
                    answer_ = Answer::AtOnce;
                }
                const uint8_t value = reg(*first);
                if (::write(line_.fd(), &value, 1) != 1) return;
                continue;
            }
            const auto value = next();
            if (!value) return;
            setReg(*first, *value);
        }
    }

    TestLine& line_;
    Answer answer_;  // changed by the thread only
    std::chrono::milliseconds lateness_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    Bytes received_;
    std::thread thread_;
};

// Line settings as `stty` would tell them apart, for comparisons and failure messages.
inline std::string describeSettings(const termios& t) {
    std::string text = "iflag=" + std::to_string(t.c_iflag) + " oflag=" + std::to_string(t.c_oflag) +
                       " cflag=" + std::to_string(t.c_cflag) + " lflag=" + std::to_string(t.c_lflag) +
                       " speed=" + std::to_string(::cfgetospeed(&t)) + " cc=";
    for (const cc_t c : t.c_cc) text += std::to_string(c) + ",";
    return text;
}

// Bytes as "10 55" for failure messages.
inline std::string hexBytes(const Bytes& bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (uint8_t b : bytes) {
        if (!text.empty()) text += ' ';
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

}  // namespace tarno::test
