#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace tarno {

// One argument of formatText: an integer, a character or a text.
struct FormatArg {
    enum class Kind : uint8_t { Signed, Unsigned, Char, Text };
    Kind kind;
    int64_t i = 0;
    uint64_t u = 0;
    std::string_view s;

    template <typename T>
        requires std::is_integral_v<T>
    FormatArg(T v) {  // NOLINT: implicit on purpose, so printWindow reads like printf
        if constexpr (std::is_same_v<T, char>) {
            kind = Kind::Char;
            u = static_cast<uint8_t>(v);
        } else if constexpr (std::is_signed_v<T>) {
            kind = Kind::Signed;
            i = v;
        } else {
            kind = Kind::Unsigned;
            u = v;
        }
    }
    FormatArg(std::string_view v) : kind(Kind::Text), s(v) {}
    FormatArg(const char* v) : kind(Kind::Text), s(v) {}
    FormatArg(const std::string& v) : kind(Kind::Text), s(v) {}
};

// The digit of the low four bits of value. Hexadecimal goes out in upper case
// wherever the system writes it; digits of other bases up to 16 are the same.
constexpr char hexDigit(unsigned value) { return "0123456789ABCDEF"[value & 0xF]; }

// printf-like formatting of the system's own: %s %c %d %i %u %x %X %%, with
// flags '-' and '0', a width and, for %s, a precision. %x prints upper-case
// digits, so "%04x" of 255 gives 00FF.
std::string formatText(std::string_view format, std::span<const FormatArg> args);

template <typename... Args>
std::string format(std::string_view fmt, const Args&... args) {
    const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
    return formatText(fmt, std::span<const FormatArg>(list, sizeof...(Args)));
}

}  // namespace tarno
