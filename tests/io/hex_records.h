#pragma once
// Builds program files for tests: Intel HEX and Motorola S-records from bytes.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

namespace tarno::test {

inline std::string hexByte(uint8_t value) {
    constexpr char digits[] = "0123456789ABCDEF";
    return {digits[value >> 4], digits[value & 0x0F]};
}

// One Intel record with a correct checksum (or checksumDelta added to it).
inline std::string intelRecord(uint16_t address, std::span<const uint8_t> data, uint8_t type = 0x00,
                               uint8_t checksumDelta = 0) {
    const uint8_t length = static_cast<uint8_t>(data.size());
    const uint8_t high = static_cast<uint8_t>(address >> 8);
    const uint8_t low = static_cast<uint8_t>(address);
    uint8_t sum = static_cast<uint8_t>(length + high + low + type);
    std::string text(1, ':');
    for (uint8_t field : {length, high, low, type}) text += hexByte(field);
    for (uint8_t byte : data) {
        text += hexByte(byte);
        sum = static_cast<uint8_t>(sum + byte);
    }
    return text + hexByte(static_cast<uint8_t>(-sum + checksumDelta)) + "\n";
}

inline std::string intelRecord(uint16_t address, std::initializer_list<uint8_t> data,
                               uint8_t type = 0x00, uint8_t checksumDelta = 0) {
    return intelRecord(address, std::span<const uint8_t>(data.begin(), data.size()), type,
                       checksumDelta);
}

inline const std::string intelEnd = ":00000001FF\n";

// Data records of up to 16 bytes from the address.
inline std::string intelDataRecords(uint16_t address, std::span<const uint8_t> bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 16) {
        const std::size_t n = std::min<std::size_t>(16, bytes.size() - i);
        text += intelRecord(static_cast<uint16_t>(address + i), bytes.subspan(i, n));
    }
    return text;
}

// A whole image: its data records, then the end record.
inline std::string intelHex(uint16_t address, std::span<const uint8_t> bytes) {
    return intelDataRecords(address, bytes) + intelEnd;
}

inline std::string intelHex(uint16_t address, std::initializer_list<uint8_t> bytes) {
    return intelHex(address, std::span<const uint8_t>(bytes.begin(), bytes.size()));
}

// One Motorola S1 record with a correct checksum.
inline std::string s1Record(uint16_t address, std::initializer_list<uint8_t> data) {
    const uint8_t count = static_cast<uint8_t>(data.size() + 3);
    const uint8_t high = static_cast<uint8_t>(address >> 8);
    const uint8_t low = static_cast<uint8_t>(address);
    uint8_t sum = static_cast<uint8_t>(count + high + low);
    std::string text = "S1";
    for (uint8_t field : {count, high, low}) text += hexByte(field);
    for (uint8_t byte : data) {
        text += hexByte(byte);
        sum = static_cast<uint8_t>(sum + byte);
    }
    return text + hexByte(static_cast<uint8_t>(~sum)) + "\n";
}

}  // namespace tarno::test
