#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The words of an expression: numbers and characters with their C types,
// names (a file's name before one: `util.c:counter`), and operators.
namespace tarno {

enum class TokenKind : uint8_t { End, Number, Name, Symbol, Bad };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string_view text;
    uint32_t column = 0;  // from 1
    uint64_t number = 0;
    uint8_t numberSize = 2;  // the literal's type by C's rules, with SDCC's sizes
    bool numberSigned = true;
    std::string problem;  // Bad: what is wrong there
};

// The tokens of a text, ending with End, or with Bad at the first that does not read.
std::vector<Token> tokenize(std::string_view text);

// A character of the text as a message quotes it: 'x', or \xHH for a byte
// that is no printable ASCII.
std::string quotedCharacter(char c);

}  // namespace tarno
