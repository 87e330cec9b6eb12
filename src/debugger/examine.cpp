/*
 * Turns the text of an expression into one line to show. A lone name is looked up with
 * findVariable and, if the program has none, among the registers; whatever findVariable made of it
 * is otherwise worded by foundText. Any other text, one that does not parse included, goes through
 * evaluate at the cpu's pc and is worded by valueLine.
 */
#include "debugger/examine.h"

#include "debugger/concat.h"
#include "debugger/evaluator.h"
#include "debugger/machine_names.h"
#include "debugger/value_text.h"
#include "debugger/variable_value.h"

namespace tarno {
namespace {

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    // Both searches succeed here, as blank text has returned already: two blanks, "ab" and a blank
    // give 3 - 2 + 1 = 2 characters.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string valueLine(const ProgramSymbols& symbols, std::string_view shown, const Value& value) {
    switch (value.state) {
        case ValueState::Known: return concat({shown, " = ", shownText(symbols, value)});
        case ValueState::NotKnown: return concat({shown, ": not known (", value.message, ")"});
        case ValueState::Error: break;
    }
    return concat({shown, ": ", value.message});
}

}  // namespace

std::string examineText(const Machine& m, const ProgramSymbols& symbols, std::string_view text) {
    const std::string_view asked = trimmed(text);
    const Expression expression = parseExpression(asked);
    if (const std::string name = plainName(expression, symbols); !name.empty()) {
        const FoundVariable found = findVariable(symbols, name, m.cpu.pc);
        // An ambiguous name has candidates and skips the registers, so that foundText can list
        // them.
        if (!found.variable && found.candidates.empty())
            if (const std::optional<Value> r = registerValue(m, name)) return valueLine(symbols, name, *r);
        return foundText(m, symbols, found);
    }
    return valueLine(symbols, asked, evaluate(expression, EvaluationPlace{m, symbols, m.cpu.pc}));
}

}  // namespace tarno
