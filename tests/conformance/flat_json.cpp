/*
 * Reads the text once from left to right by recursive descent, with pos_ as the one cursor the
 * parsing methods share. object() calls itself for a nested object and passes the outer key down
 * as a prefix, so all levels write into the same flat map. A failure inside Parser stores a
 * message with the current offset in the caller's error string and returns false, which ends the
 * parse at each level; parseFlatJson() then drops what was gathered.
 */
#include "flat_json.h"

#include <cctype>
#include <cstdlib>

namespace tarno::conformance {

namespace {

class Parser {
public:
    Parser(std::string_view text, std::string& error) : text_(text), error_(error) {}

    // The member "a":{"b":1} ends up as "a.b" with the text 1; an empty object adds nothing, and a
    // repeated key keeps its last value.
    bool object(const std::string& prefix, FlatJson& out) {
        skipSpace();
        if (!expect('{')) return false;
        skipSpace();
        if (peek() == '}') {
            ++pos_;
            return true;
        }
        for (;;) {
            std::string key;
            skipSpace();
            if (!string(key)) return false;
            skipSpace();
            if (!expect(':')) return false;
            skipSpace();
            const std::string name = prefix.empty() ? key : prefix + "." + key;
            if (peek() == '{') {
                if (!object(name, out)) return false;
            } else if (peek() == '"') {
                std::string value;
                if (!string(value)) return false;
                out[name] = value;
            } else {
                // Numbers and words such as true are taken as raw text without checking their
                // form; an array fails here, since '[' can't start such a run.
                const std::size_t start = pos_;
                while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) ||
                                               text_[pos_] == '-' || text_[pos_] == '+' || text_[pos_] == '.'))
                    ++pos_;
                if (pos_ == start) return fail("value expected");
                out[name] = std::string(text_.substr(start, pos_ - start));
            }
            skipSpace();
            if (peek() == ',') {
                ++pos_;
                // The next round insists on a key, so a comma before the closing brace is an
                // error.
                continue;
            }
            return expect('}');
        }
    }

    bool atEnd() {
        skipSpace();
        return pos_ == text_.size();
    }

private:
    // The NUL returned at the end of the text matches none of the characters tested for, so
    // callers need no bounds check.
    char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
    void skipSpace() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    }
    bool fail(const char* what) {
        error_ = std::string(what) + " at offset " + std::to_string(pos_);
        return false;
    }
    bool expect(char c) {
        if (peek() != c) return fail((std::string("'") + c + "' expected").c_str());
        ++pos_;
        return true;
    }
    bool string(std::string& out) {
        if (!expect('"')) return false;
        while (pos_ < text_.size() && text_[pos_] != '"') {
            char c = text_[pos_++];
            if (c == '\\') {
                // A backslash at the very end leaves the loop, and expect() below reports the
                // missing quote.
                if (pos_ >= text_.size()) break;
                c = text_[pos_++];
                switch (c) {
                case 'n': c = '\n'; break;
                case 't': c = '\t'; break;
                case 'r': c = '\r'; break;
                case 'b': c = '\b'; break;
                case 'f': c = '\f'; break;
                case 'u':
                    // Only the batch report's own control characters are expected here.
                    if (pos_ + 4 > text_.size()) return fail("short \\u escape");
                    c = static_cast<char>(std::strtol(std::string(text_.substr(pos_, 4)).c_str(), nullptr, 16));
                    pos_ += 4;
                    break;
                // An escaped quote, backslash or slash stands for itself.
                default: break;
                }
            }
            out.push_back(c);
        }
        return expect('"');
    }

    std::string_view text_;
    std::string& error_;
    std::size_t pos_ = 0;
};

}  // namespace

std::optional<FlatJson> parseFlatJson(std::string_view text, std::string& error) {
    FlatJson out;
    Parser parser(text, error);
    if (!parser.object("", out)) return std::nullopt;
    if (!parser.atEnd()) {
        error = "text after the object";
        return std::nullopt;
    }
    return out;
}

}  // namespace tarno::conformance
