/*
 * Cuts an expression's text into tokens in one pass from left to right. tokenize runs a Lexer,
 * whose run loop skips blanks and then tries name, number, character and symbol in that order; a
 * reader that succeeds appends one token and moves the shared position past it. Malformed input,
 * or a character that fits no reader, appends a Bad token and ends the pass, so no End follows it.
 * The tokens' text views the caller's string, which must outlive them.
 */
#include "debugger/expression_tokens.h"

#include <cstdio>
#include <limits>

#include "debugger/concat.h"

namespace tarno {
namespace {

// Longest first, so that `->` is not `-` and `>`.
constexpr std::string_view symbols[] = {
    "->", "<<", ">>", "<=", ">=", "==", "!=", "&&", "||", "+", "-", "*", "/",
    "%",  "<",  ">",  "&",  "|",  "^",  "~",  "!",  "(",  ")",  "[",  "]",  ".",
};

bool isNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNamePart(char c) { return isNameStart(c) || isDigit(c); }
// What a file's name before `:` may hold: `lib/my-file.c`.
bool isFilePart(char c) { return isNamePart(c) || c == '.' || c == '-' || c == '/'; }

// 99 is above every base used here, so a character that is no digit ends a digit loop by the same
// test as a digit too large for the base.
int digitValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

struct Lexer {
    std::string_view text;
    std::size_t at = 0;
    std::vector<Token> tokens;

    uint32_t column(std::size_t position) const { return static_cast<uint32_t>(position + 1); }

    bool bad(std::size_t start, std::string problem) {
        Token t;
        t.kind = TokenKind::Bad;
        t.text = text.substr(start, 1);
        t.column = column(start);
        t.problem = std::move(problem);
        tokens.push_back(std::move(t));
        return false;
    }

    // C's first type of the list that holds the value: int, then long, then
    // long long, each unsigned too for a hexadecimal, octal or binary one or a `u`.
    bool typed(Token& t, bool decimal, bool unsignedSuffix, int longs) {
        // Tries small sizes first, each signed before unsigned. 40000 is above 32767 and, being
        // decimal without a `u`, may not be unsigned, so it becomes a signed 4-byte long; 0x9C40,
        // the same value, stays at 2 bytes, unsigned. A decimal above 2^63 - 1 without a `u` fits
        // none and gives false.
        for (const uint8_t size : {uint8_t{2}, uint8_t{4}, uint8_t{8}}) {
            if ((longs == 1 && size < 4) || (longs == 2 && size < 8)) continue;
            const uint64_t unsignedMost = size == 8 ? ~uint64_t{0} : (uint64_t{1} << (size * 8)) - 1;
            if (!unsignedSuffix && t.number <= unsignedMost >> 1) {
                t.numberSize = size;
                t.numberSigned = true;
                return true;
            }
            if ((!decimal || unsignedSuffix) && t.number <= unsignedMost) {
                t.numberSize = size;
                t.numberSigned = false;
                return true;
            }
        }
        return false;
    }

    bool number(std::size_t start) {
        Token t;
        t.kind = TokenKind::Number;
        t.column = column(start);
        int base = 10;
        if (text[at] == '0' && at + 1 < text.size() && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
            base = 16;
            at += 2;
        } else if (text[at] == '0' && at + 1 < text.size() && (text[at + 1] == 'b' || text[at + 1] == 'B')) {
            base = 2;
            at += 2;
        } else if (text[at] == '0') {
            base = 8;
        }
        const std::size_t digits = at;
        bool tooLarge = false;
        while (at < text.size() && digitValue(text[at]) < base) {
            const auto d = static_cast<uint64_t>(digitValue(text[at]));
            // Tested before multiplying, since a uint64_t wraps silently. In decimal,
            // 1844674407370955161 may still take a 5, which makes 2^64 - 1, but not a 6. The flag
            // stays set while the remaining digits are consumed.
            if (t.number > (std::numeric_limits<uint64_t>::max() - d) / static_cast<uint64_t>(base)) tooLarge = true;
            t.number = t.number * static_cast<uint64_t>(base) + d;
            ++at;
        }
        // Catches a bare `0x` or `0b`. An octal number counts its leading 0 as a digit, so a plain
        // `0` reads as zero.
        if (at == digits && base != 8)
            return bad(start, concat({"the number at column ", std::to_string(t.column), " has no digits"}));
        bool unsignedSuffix = false;
        int longs = 0;
        while (at < text.size()) {
            const char c = text[at];
            if ((c == 'u' || c == 'U') && !unsignedSuffix) unsignedSuffix = true;
            else if ((c == 'l' || c == 'L') && longs < 2) ++longs;
            else break;
            ++at;
        }
        // Stops at what the base or the suffixes refused: the 8 of `08`, a third `l`, the b of
        // `12b`. The token's column is that character's, 3 in `12b`, while the message gives the
        // number's start, 1.
        if (at < text.size() && isNamePart(text[at]))
            return bad(at, concat({"unexpected ", quotedCharacter(text[at]), " in the number at column ",
                                   std::to_string(t.column)}));
        if (tooLarge || !typed(t, base == 10, unsignedSuffix, longs))
            return bad(start, concat({"the number at column ", std::to_string(t.column), " is too large"}));
        t.text = text.substr(start, at - start);
        tokens.push_back(std::move(t));
        return true;
    }

    // One character of a character literal, its escape read.
    bool escaped(uint64_t& value) {
        if (at >= text.size()) return false;
        const char c = text[at++];
        if (c != '\\') {
            value = static_cast<uint8_t>(c);
            return true;
        }
        if (at >= text.size()) return false;
        const char e = text[at++];
        switch (e) {
            case 'n': value = '\n'; return true;
            case 't': value = '\t'; return true;
            case 'r': value = '\r'; return true;
            case 'a': value = '\a'; return true;
            case 'b': value = '\b'; return true;
            case 'f': value = '\f'; return true;
            case 'v': value = '\v'; return true;
            case '\\':
            case '\'':
            case '"':
            case '?': value = static_cast<uint8_t>(e); return true;
            case 'x': {
                value = 0;
                const std::size_t first = at;
                // At most two hex digits are taken, so the value fits a byte; in `'\x414'` the
                // last 4 is left over and fails character's test for the closing quote.
                while (at < text.size() && digitValue(text[at]) < 16 && at - first < 2)
                    value = value * 16 + static_cast<uint64_t>(digitValue(text[at++]));
                return at > first;
            }
            default:
                if (e < '0' || e > '7') return false;
                value = static_cast<uint64_t>(e - '0');
                for (int i = 0; i < 2 && at < text.size() && text[at] >= '0' && text[at] <= '7'; ++i)
                    value = value * 8 + static_cast<uint64_t>(text[at++] - '0');
                // Three octal digits can exceed a byte: `\377` is 255 and passes, `\400` is 256
                // and does not read.
                return value <= 0xFF;
        }
    }

    bool character(std::size_t start) {
        ++at;
        Token t;
        t.kind = TokenKind::Number;
        t.column = column(start);
        // A character constant is an int in C.
        t.numberSize = 2;
        t.numberSigned = true;
        // The order matters: the first quote test refuses `''` before escaped would take the quote
        // as a character, and escaped moves `at`, so the end of the text must be checked again
        // before the closing quote is read.
        if (at >= text.size() || text[at] == '\'' || !escaped(t.number) || at >= text.size() || text[at] != '\'')
            return bad(start, concat({"the character at column ", std::to_string(t.column), " does not read"}));
        ++at;
        t.text = text.substr(start, at - start);
        tokens.push_back(std::move(t));
        return true;
    }

    // A name, with a file's or module's name and a colon before it where one is written.
    bool name(std::size_t start) {
        // The run of file characters counts only when a colon and the start of a name follow, so
        // `a-b.c:n` is one name. In `a-b` no colon follows, so the scan starts again with name
        // characters alone and takes `a`, leaving `-b` for the next rounds of run.
        std::size_t end = start;
        while (end < text.size() && isFilePart(text[end])) ++end;
        if (end + 1 < text.size() && text[end] == ':' && isNameStart(text[end + 1])) {
            end += 2;
        } else {
            end = start;
            // False is no error here: `at` has not moved and nothing was appended, so run can try
            // the other readers at the same place.
            if (!isNameStart(text[end])) return false;
        }
        while (end < text.size() && isNamePart(text[end])) ++end;
        Token t;
        t.kind = TokenKind::Name;
        t.text = text.substr(start, end - start);
        t.column = column(start);
        tokens.push_back(std::move(t));
        at = end;
        return true;
    }

    bool symbol(std::size_t start) {
        for (std::string_view s : symbols) {
            if (text.substr(at, s.size()) != s) continue;
            Token t;
            t.kind = TokenKind::Symbol;
            t.text = text.substr(start, s.size());
            t.column = column(start);
            tokens.push_back(std::move(t));
            at += s.size();
            return true;
        }
        return false;
    }

    void run() {
        while (true) {
            while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
            const std::size_t start = at;
            if (at >= text.size()) break;
            const char c = text[at];
            // `file.c:name` before a number or an operator: a file's name may begin like either.
            if (isFilePart(c) && name(start)) continue;
            if (isDigit(c)) {
                if (!number(start)) return;
                continue;
            }
            if (c == '\'') {
                if (!character(start)) return;
                continue;
            }
            if (symbol(start)) continue;
            // Only space and tab are skipped as blanks, so a newline ends up here and is quoted as
            // \x0A.
            bad(start, concat({"unexpected ", quotedCharacter(c), " at column ", std::to_string(column(start))}));
            return;
        }
        Token end;
        end.kind = TokenKind::End;
        // One past the last character, trailing blanks included; an empty text gives just this
        // token, at column 1.
        end.column = column(text.size());
        tokens.push_back(std::move(end));
    }
};

}  // namespace

std::string quotedCharacter(char c) {
    // Without the cast, a negative char would be sign-extended to an int and print as eight hex
    // digits instead of two.
    const auto byte = static_cast<uint8_t>(c);
    if (byte >= 0x20 && byte < 0x7F) return std::string{'\'', c, '\''};
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02X", byte);
    return text;
}

std::vector<Token> tokenize(std::string_view text) {
    Lexer lexer{text, 0, {}};
    lexer.run();
    return std::move(lexer.tokens);
}

}  // namespace tarno
