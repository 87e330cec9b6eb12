#pragma once
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Integers in the program's bytes: little endian, as SDCC lays them out,
// and bit fields numbered from the least significant bit of their bytes.
namespace tarno {

inline uint64_t littleEndian(std::span<const uint8_t> bytes) {
    uint64_t value = 0;
    for (std::size_t i = std::min<std::size_t>(bytes.size(), 8); i-- > 0;) value = value << 8 | bytes[i];
    return value;
}

// The low `bytes` bytes of a value, their top bit taken as the sign.
inline int64_t signExtended(uint64_t value, std::size_t bytes) {
    if (bytes == 0 || bytes >= 8) return static_cast<int64_t>(value);
    const uint64_t sign = uint64_t{1} << (bytes * 8 - 1);
    return static_cast<int64_t>(((value & ((sign << 1) - 1)) ^ sign) - sign);
}

inline std::vector<uint8_t> littleEndianBytes(uint64_t value, std::size_t size) {
    std::vector<uint8_t> bytes(size);
    for (std::size_t i = 0; i < size && i < 8; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    return bytes;
}

// The bits of a field, nothing when the bytes do not hold it.
inline std::optional<uint64_t> fieldBits(std::span<const uint8_t> bytes, unsigned start, unsigned width) {
    if (bytes.empty() || width == 0 || start + width > 8 * std::min<std::size_t>(bytes.size(), 8)) return std::nullopt;
    const uint64_t mask = width >= 64 ? ~uint64_t{0} : (uint64_t{1} << width) - 1;
    return (littleEndian(bytes) >> start) & mask;
}

// A signed field's value: `signed d : 4` holding 1101 is -3.
inline int64_t signedField(uint64_t field, unsigned width) {
    if (width == 0 || width >= 64 || (field >> (width - 1)) == 0) return static_cast<int64_t>(field);
    return static_cast<int64_t>(field | ~((uint64_t{1} << width) - 1));
}

}  // namespace tarno
