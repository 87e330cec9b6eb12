/*
 * Computes the value of a parsed expression tree from the machine and symbols of an
 * EvaluationPlace. Evaluator::node dispatches on the kind of a node; the handlers call it again
 * for their operands and pass the values on to the arithmetic or to the reads of variables,
 * members and memory. Where a handler tests an operand and finds it not known, it returns that
 * operand as its own result, so the message travels up to the caller. plainName evaluates nothing,
 * but shares functionLocal with the Member case so that both read `bump.calls` alike.
 */
#include "debugger/evaluator.h"

#include <utility>

#include "debugger/c_arithmetic.h"
#include "debugger/c_types.h"
#include "debugger/concat.h"
#include "debugger/machine_names.h"
#include "debugger/variable_value.h"

namespace tarno {
namespace {

std::string_view bareName(std::string_view name) {
    // The last colon ends the module: `util.c:bump` gives `bump`.
    const auto colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool isFunctionName(const ProgramSymbols& symbols, std::string_view name) {
    for (const CodeLabel& label : symbols.labels)
        if (label.isFunction && label.name == name) return true;
    // A function without a matching label is still recognised by a local variable that belongs to
    // it.
    for (const Variable& v : symbols.variables)
        if (v.scope == SymbolScope::Local && v.function == name) return true;
    return false;
}

// `bump.calls` names bump's local where bump is a function: findVariable's
// `function.name`, not a member of a struct.
std::string functionLocal(const Expression& e, const Node& member, const ProgramSymbols& symbols) {
    if (member.kind != NodeKind::Member || member.left < 0) return {};
    const Node& object = e.nodes[static_cast<std::size_t>(member.left)];
    // The object must be a plain name, so in `bump.point.x` only the inner `bump.point` can be a
    // function's local; `.x` is then a member of its value.
    if (object.kind != NodeKind::Name || !isFunctionName(symbols, bareName(object.text))) return {};
    return concat({object.text, ".", member.text});
}

class Evaluator {
public:
    Evaluator(const Expression& e, const EvaluationPlace& place) : e_(e), place_(place) {
        // With no function at the pc module_ stays empty, and findStruct can still fall back on
        // another module's struct.
        if (const CodeLabel* f = functionContaining(place.symbols, place.pc)) module_ = f->module;
    }

    Value node(int32_t index) {
        // An index of -1 marks a missing root or operand; the check turns it into an error value
        // before it can index the vector.
        if (index < 0 || static_cast<std::size_t>(index) >= e_.nodes.size()) return errorValue("the expression is empty");
        const Node& n = e_.nodes[static_cast<std::size_t>(index)];
        switch (n.kind) {
            case NodeKind::Number: return integerValue(n.number, n.numberSize, n.numberSigned);
            case NodeKind::Name: return named(n.text);
            case NodeKind::Memory: return memory(n);
            case NodeKind::Member: {
                // Tried before the left side is evaluated, since `bump` names a function here and
                // not an object with members.
                if (const std::string local = functionLocal(e_, n, symbols()); !local.empty()) return named(local);
                return memberOf(symbols(), node(n.left), n.text);
            }
            case NodeKind::Arrow: return arrow(n);
            case NodeKind::Index: return element(n);
            case NodeKind::Unary: return unary(n);
            case NodeKind::Binary: return binary(n);
            case NodeKind::Cast: return cast(n);
        }
        return errorValue("the expression is not known");
    }

private:
    const ProgramSymbols& symbols() const { return place_.symbols; }
    const Machine& machine() const { return place_.machine; }

    // The program's name first, by its scope at the pc; then a register.
    Value named(const std::string& name) {
        const FoundVariable found = findVariable(symbols(), name, place_.pc);
        if (found.variable) return valueOfVariable(machine(), symbols(), *found.variable);
        // A name with several candidates is reported as such, even if a register has the same
        // name.
        if (!found.candidates.empty()) return errorValue(found.why);
        if (std::optional<Value> r = registerValue(machine(), name)) return std::move(*r);
        return errorValue(found.problem);
    }

    Value memory(const Node& n) {
        const Value address = node(n.left);
        if (!address.known()) return address;
        const std::optional<int64_t> at = integerOf(address);
        // The address is known by now but may be a pointer or a float, for which integerOf gives
        // nothing. No range is checked here: `xdata[-1]` hands -1 on to memoryByte.
        if (!at)
            return errorValue(concat({"the address in ", n.text, "[] must be an integer, not ",
                                      aTypeName(symbols(), address.module, address.type)}));
        return memoryByte(machine(), n.text, *at);
    }

    Value arrow(const Node& n) {
        // In C an array decays to a pointer to its first element, so the pointer test comes after
        // decayed.
        const Value pointer = decayed(node(n.left));
        if (!pointer.known()) return pointer;
        if (!isPointer(pointer.type))
            return errorValue(concat({"->", n.text, " needs a pointer, not ",
                                      aTypeName(symbols(), pointer.module, pointer.type)}));
        return memberOf(symbols(), pointedTo(machine(), symbols(), pointer), n.text);
    }

    Value element(const Node& n) {
        Value array = node(n.left);
        Value index = node(n.right);
        if (!array.known()) return array;
        if (!index.known()) return index;
        // The sides are swapped only if the right one can be indexed and the left one cannot. With
        // two arrays they stay, and the right one is reported as a bad index.
        const auto indexable = [](const Value& v) { return isArray(v.type) || isPointer(v.type); };
        if (!indexable(array) && indexable(index)) std::swap(array, index);  // C's 2[a] is a[2]
        const std::optional<int64_t> i = integerOf(index);
        if (!i)
            return errorValue(concat({"the index must be an integer, not ", aTypeName(symbols(), index.module, index.type)}));
        // The array was not passed through decayed, so its element is taken from the array value
        // itself.
        if (isArray(array.type)) return elementAt(machine(), array, *i);
        // `p[2]` is `*(p + 2)`: Add steps by the size of the target, 4 bytes on for a pointer to
        // int.
        if (isPointer(array.type))
            return pointedTo(machine(), symbols(), binaryOperation(symbols(), Operator::Add, array, index));
        return errorValue(concat({"[] needs an array or a pointer, not ", aTypeName(symbols(), array.module, array.type)}));
    }

    Value unary(const Node& n) {
        switch (n.op) {
            // C's & applies to the object itself, so an array must arrive undecayed.
            case Operator::AddressOf: return addressOf(node(n.left));
            case Operator::Dereference: return pointedTo(machine(), symbols(), node(n.left));
            default: return unaryOperation(symbols(), n.op, decayed(node(n.left)));
        }
    }

    // && and || read their right side only when the left does not decide, as C does.
    Value logical(const Node& n) {
        const bool isAnd = n.op == Operator::LogicalAnd;
        Value sides[2] = {decayed(node(n.left)), {}};
        for (int side = 0; side < 2; ++side) {
            if (side == 1) sides[1] = decayed(node(n.right));
            const Value& v = sides[side];
            if (!v.known()) return v;
            const std::optional<bool> truth = truthOf(v);
            if (!truth)
                return errorValue(concat({"cannot apply ", operatorText(n.op), " to ", aTypeName(symbols(), v.module, v.type)}));
            // For && a left of 0 gives false != true and returns 0 with the right unread; a left
            // of 5 goes on to the right, whose truth is the result. For || a left of 1 gives true
            // != false and returns 1. The result is a signed int of 2 bytes, as in C.
            if (*truth != isAnd || side == 1) return integerValue(*truth ? 1 : 0, 2, true);
        }
        return errorValue("the expression is not known");
    }

    Value binary(const Node& n) {
        if (n.op == Operator::LogicalAnd || n.op == Operator::LogicalOr) return logical(n);
        const Value left = decayed(node(n.left));
        // A failed left side returns before the right is evaluated; the right goes on untested, so
        // binaryOperation is what meets one that is not known.
        if (!left.known()) return left;
        return binaryOperation(symbols(), n.op, left, decayed(node(n.right)));
    }

    Value cast(const Node& n) {
        ParsedType type;
        type.known = true;
        type.base = n.cast.base;
        type.isSigned = n.cast.isSigned;
        type.structName = n.cast.tag;
        for (const DeclaratorKind kind : n.cast.pointers) type.declarators.push_back({kind, 0});
        std::string module = module_;
        // Pointers to structs pass here too, so `(struct point *)p` with a tag the program lacks
        // is an error.
        if (type.base == BaseType::Struct) {
            const StructType* layout = findStruct(symbols(), module_, n.cast.tag);
            if (!layout) return errorValue(concat({"the program has no struct or union ", n.cast.tag}));
            // The layout may be another module's; its module goes with the value so that later
            // lookups of the tag find the same layout.
            module = layout->module;
        }
        // The parser's size is the base's and serves only without stars: `(long long)x` keeps its
        // 8, where sizeOf would say 2. A pointer or a struct needs sizeOf.
        type.size = type.declarators.empty() && type.base != BaseType::Struct ? n.cast.size
                                                                              : sizeOf(symbols(), module, type);
        return castTo(symbols(), node(n.left), type, std::move(module));
    }

    // Both references are borrowed, so an Evaluator must not outlive its expression and place;
    // evaluate uses it as a temporary.
    const Expression& e_;
    const EvaluationPlace& place_;
    std::string module_;  // the pc's: its struct tags first
};

}  // namespace

Value evaluate(const Expression& expression, const EvaluationPlace& place) {
    if (!expression.ok()) return errorValue(expression.error);
    return Evaluator(expression, place).node(expression.root);
}

Value evaluate(std::string_view text, const EvaluationPlace& place) { return evaluate(parseExpression(text), place); }

std::string plainName(const Expression& expression, const ProgramSymbols& symbols) {
    if (!expression.ok() || expression.root < 0) return {};
    const Node& root = expression.nodes[static_cast<std::size_t>(expression.root)];
    // `(count)` gives `count` too, as the parser makes no node for parentheses.
    if (root.kind == NodeKind::Name) return root.text;
    return functionLocal(expression, root, symbols);
}

}  // namespace tarno
