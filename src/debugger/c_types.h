#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "symbols/program_symbols.h"

// The C types of values: SDCC's type chains as the symbol file gives them
// and the ones an expression makes (an int sum, a pointer from &, a cast).
namespace tarno {

// Struct tags are the module's own; another module's of the tag does when the module has none.
const StructType* findStruct(const ProgramSymbols& symbols, std::string_view module, std::string_view tag);
// A layout's bytes: the end of its furthest member (SDCC pads nothing).
uint32_t structSize(const StructType& layout);
// Every member at offset 0, more than one of them.
bool isUnion(const StructType& layout);

std::size_t pointerBytes(DeclaratorKind kind);
bool isPointerKind(DeclaratorKind kind);

bool isPointer(const ParsedType& type);
bool isArray(const ParsedType& type);
bool isFunction(const ParsedType& type);
bool isStruct(const ParsedType& type);
bool isFloat(const ParsedType& type);
// Char, int, long, long long, _Bool, bits and bit fields.
bool isInteger(const ParsedType& type);

// An integer type of 1 (char), 2 (int), 4 (long) or 8 (long long) bytes.
ParsedType integerType(uint32_t size, bool isSigned);
ParsedType floatType();
// A pointer of a kind to the type.
ParsedType pointerTo(DeclaratorKind kind, const ParsedType& target);
// The element of an array type.
ParsedType elementOf(const ParsedType& array);
// What a pointer points to, sized from its own chain and the layouts.
ParsedType targetOf(const ProgramSymbols& symbols, std::string_view module, const ParsedType& pointer);
// The bytes of a type built without a size (a cast's, a pointer's target).
uint32_t sizeOf(const ProgramSymbols& symbols, std::string_view module, const ParsedType& type);

// The type as C declares it: "unsigned char", "struct reading *", "int [3]".
std::string typeName(const ProgramSymbols& symbols, std::string_view module, const ParsedType& type);
// The same with its article, for messages: "an int", "a struct reading".
std::string aTypeName(const ProgramSymbols& symbols, std::string_view module, const ParsedType& type);

}  // namespace tarno
