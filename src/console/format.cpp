/*
 * Expands a printf-like format string into text. formatText walks the format once, reads each
 * conversion into a Conversion and takes the arguments strictly in order. Integers become digits
 * first, then number puts in the zeros and the sign, and pad fills up to the width. Each argument
 * carries its own kind, so a mismatched conversion gives a converted value, 0 or an empty text.
 */
#include "console/format.h"

#include <limits>

namespace tarno {

namespace {

struct Conversion {
    bool leftAlign = false;
    bool zeroPad = false;
    std::size_t width = 0;
    bool hasPrecision = false;
    std::size_t precision = 0;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Widths beyond a screen line are of no use and would let a format string ask
// for gigabytes of padding.
constexpr std::size_t maxField = 1024;

// Leaves pos on the first character that is no digit and gives 0 if there was none, so "%.s" has
// precision 0. Clamping inside the loop keeps n from overflowing: 99999 ends as 1024, with all
// five digits consumed.
std::size_t readNumber(std::string_view f, std::size_t& pos) {
    std::size_t n = 0;
    while (pos < f.size() && isDigit(f[pos])) {
        n = n * 10 + static_cast<std::size_t>(f[pos] - '0');
        if (n > maxField) n = maxField;
        ++pos;
    }
    return n;
}

std::string digits(uint64_t value, unsigned base) {
    // Upper-case digits for every hexadecimal conversion, %x included.
    std::string out;
    // The lowest digit comes first, so each one goes in at the front. The test stands at the end
    // so that 0 still gives one digit.
    do {
        out.insert(out.begin(), hexDigit(static_cast<unsigned>(value % base)));
        value /= base;
    } while (value != 0);
    return out;
}

// printf reads a negative int given to %u or %x as unsigned int.
uint64_t asUnsigned(const FormatArg& arg) {
    switch (arg.kind) {
    case FormatArg::Kind::Signed:
        // A negative value in the range of int wraps at 32 bits: -1 gives FFFFFFFF for %x, not
        // sixteen Fs. Below that range all 64 bits are kept.
        if (arg.i < 0 && arg.i >= std::numeric_limits<int32_t>::min()) {
            return static_cast<uint32_t>(static_cast<int32_t>(arg.i));
        }
        return static_cast<uint64_t>(arg.i);
    case FormatArg::Kind::Unsigned:
    case FormatArg::Kind::Char:
        return arg.u;
    case FormatArg::Kind::Text:
        return 0;
    }
    return 0;
}

bool isNegative(const FormatArg& arg) { return arg.kind == FormatArg::Kind::Signed && arg.i < 0; }

uint64_t magnitude(const FormatArg& arg) {
    // Negating the lowest int64_t directly would overflow. Adding 1 first keeps the negation in
    // range, and the 1 is given back in unsigned arithmetic.
    if (isNegative(arg)) return static_cast<uint64_t>(-(arg.i + 1)) + 1;
    return asUnsigned(arg);
}

void pad(std::string& out, std::string_view body, const Conversion& conv, char fill) {
    const std::size_t padding = body.size() < conv.width ? conv.width - body.size() : 0;
    if (conv.leftAlign) {
        out += body;
        out.append(padding, ' ');
    } else {
        out.append(padding, fill);
        out += body;
    }
}

// Zeros go between the sign and the digits: %05d of -42 has 3 characters, so two zeros make it
// -0042. A precision or '-' turns the zero flag off: %06.3d of 5 gives three spaces and 005.
void number(std::string& out, std::string_view sign, std::string body, const Conversion& conv) {
    if (conv.hasPrecision && body.size() < conv.precision) body.insert(0, conv.precision - body.size(), '0');
    const bool zeros = conv.zeroPad && !conv.leftAlign && !conv.hasPrecision;
    if (zeros) {
        const std::size_t used = sign.size() + body.size();
        if (used < conv.width) body.insert(0, conv.width - used, '0');
    }
    pad(out, std::string(sign) + body, conv, ' ');
}

}  // namespace

std::string formatText(std::string_view f, std::span<const FormatArg> args) {
    std::string out;
    std::size_t next = 0;
    // Serves every conversion that finds no argument left: it prints as 0, as an empty text for %s
    // and as a zero byte for %c.
    const FormatArg none(0);
    auto take = [&]() -> const FormatArg& { return next < args.size() ? args[next++] : none; };

    std::size_t pos = 0;
    while (pos < f.size()) {
        const char c = f[pos++];
        if (c != '%') {
            out += c;
            continue;
        }
        const std::size_t start = pos - 1;
        Conversion conv;
        // Flags come before the width: in %05d the 0 is taken here and readNumber sees only the 5.
        for (; pos < f.size(); ++pos) {
            if (f[pos] == '-') conv.leftAlign = true;
            else if (f[pos] == '0') conv.zeroPad = true;
            else break;
        }
        conv.width = readNumber(f, pos);
        if (pos < f.size() && f[pos] == '.') {
            ++pos;
            conv.hasPrecision = true;
            conv.precision = readNumber(f, pos);
        }
        // Size modifiers mean nothing here: every argument arrives at full width.
        while (pos < f.size() && (f[pos] == 'l' || f[pos] == 'h')) ++pos;
        if (pos >= f.size()) {
            out += f.substr(start);
            break;
        }
        const char kind = f[pos++];
        switch (kind) {
        case '%':
            out += '%';
            break;
        case 's': {
            const FormatArg& arg = take();
            // An argument that is no text prints as empty but is still used up, so the later
            // conversions keep their own arguments.
            std::string_view text = arg.kind == FormatArg::Kind::Text ? arg.s : std::string_view{};
            if (conv.hasPrecision && text.size() > conv.precision) text = text.substr(0, conv.precision);
            pad(out, text, conv, ' ');
            break;
        }
        case 'c': {
            const char ch = static_cast<char>(asUnsigned(take()) & 0xFF);
            pad(out, std::string_view(&ch, 1), conv, ' ');
            break;
        }
        case 'd':
        case 'i': {
            const FormatArg& arg = take();
            number(out, isNegative(arg) ? "-" : "", digits(magnitude(arg), 10), conv);
            break;
        }
        case 'u':
            number(out, "", digits(asUnsigned(take()), 10), conv);
            break;
        case 'x':
        case 'X':
            number(out, "", digits(asUnsigned(take()), 16), conv);
            break;
        default:
            // Unknown conversions are shown as written.
            out += f.substr(start, pos - start);
            break;
        }
    }
    return out;
}

}  // namespace tarno
