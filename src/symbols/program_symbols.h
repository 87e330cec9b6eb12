#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What SDCC's symbol files say about a loaded program: its code labels and
// functions, the addresses of its C and assembly lines, its variables with
// their types and homes, and its struct layouts. Plain data, filled by the
// parsers of symbol_parsers.h and read through the lookups below.
namespace tarno {

// Where a name was declared: `G` external, `F<module>` file static,
// `L<module>.<function>` inside a function.
enum class SymbolScope : uint8_t { Global, File, Local };

// The final specifier of a type chain.
enum class BaseType : uint8_t {
    Unknown,  // a code this reader does not know
    Void,
    Char,
    Int,  // int, short, and long long at size 8
    Long,
    Float,
    Bool,    // `({1}:S)`
    Struct,  // `ST<tag>`
    Bit,     // `SB<start>$<width>`: a __bit, or a bit field
    Sbit,    // `SX`
};

// A declarator of a type chain, read left to right: "array of", "pointer to",
// "function returning".
enum class DeclaratorKind : uint8_t {
    Array,           // DA<n>d
    Function,        // DF
    GenericPointer,  // DG, 3 bytes: low, high, tag
    CodePointer,     // DC
    XdataPointer,    // DX
    DataPointer,     // DD
    PdataPointer,    // DP
    IdataPointer,    // DI
};

struct Declarator {
    DeclaratorKind kind = DeclaratorKind::Array;
    uint32_t count = 0;  // elements of an array
};

struct ParsedType {
    bool known = false;  // the whole chain was read
    uint32_t size = 0;   // bytes of the whole type
    std::vector<Declarator> declarators;
    BaseType base = BaseType::Unknown;
    bool isSigned = false;
    std::string structName;  // for Struct
    uint8_t bitStart = 0;    // for Bit
    uint8_t bitWidth = 0;
};

struct StructMember {
    std::string name;
    uint32_t offset = 0;
    std::string rawType;
    ParsedType type;
};

struct StructType {
    std::string module;  // tags are module-scoped
    std::string name;
    std::vector<StructMember> members;
};

// A variable (or an SFR, sbit or parameter) from an `S:` record, or a
// name with an address and nothing else (an `L:` record without its `S:`
// partner, a line of a map or NoICE file).
struct Variable {
    std::string name;  // the C name: `ticks`
    SymbolScope scope = SymbolScope::Global;
    std::string module;    // File and Local scopes
    std::string function;  // Local scope
    uint32_t level = 0;
    uint32_t sublevel = 0;
    uint32_t block = 0;
    std::string rawType;  // `({1}SC:U)`, empty when not known
    ParsedType type;
    char space = '?';  // the address-space letter, '?' when not known
    bool onStack = false;
    int32_t stackOffset = 0;
    std::optional<uint32_t> address;  // from the linker
    bool inRegisters = false;         // space R; registers empty: optimised away
    std::vector<uint8_t> registers;   // rN numbers, least significant byte first
    std::string assemblerName;        // `_ticks` where the files give it
};

// A code address with a name: a function (from the linker's start and end
// records) or a plain label.
struct CodeLabel {
    std::string name;  // `main`, `__sdcc_program_startup`
    uint16_t address = 0;
    bool isFunction = false;
    std::optional<uint16_t> end;  // the final RET/RETI, inclusive (else the next function's start less one)
    SymbolScope scope = SymbolScope::Global;
    std::string module;  // where it is defined; empty when the files do not say
    bool isInterrupt = false;
    uint8_t interruptNumber = 0;
    uint8_t bank = 0;
};

// `L:C$demo.c$27$3_0$8:92`: line 27 of demo.c begins at 0092.
struct CLine {
    std::string file;
    uint32_t line = 0;
    uint32_t level = 0;
    uint32_t sublevel = 0;
    uint32_t block = 0;
    uint16_t address = 0;
    int32_t function = -1;  // index into ProgramSymbols::labels, -1 outside every function
};

// `L:A$count$8:0`: line 8 of count.asm begins at 0000.
struct AsmLine {
    std::string file;
    uint32_t line = 0;
    uint16_t address = 0;
};

// Derived from the records by finishSymbols, for the lookups that run per
// instruction (the disassembly of a trace): which variable covers each
// direct address 00-7F, and the variables at code and xdata addresses.
struct SymbolIndex {
    std::vector<int32_t> functions;    // indices into labels, by address
    std::vector<int32_t> directOwner;  // 128 entries, index into variables or -1
    std::vector<std::pair<uint32_t, int32_t>> codeConstants;  // (address, variable), sorted
    std::vector<std::pair<uint32_t, int32_t>> xdataVariables;
};

struct AddressRange {
    uint32_t start = 0;
    uint32_t size = 0;
    bool holds(uint32_t address) const { return address >= start && address - start < size; }
};

// What only the linker's files (the map, the NoICE file) tell: the library's
// frame pointers, which no debug record names, and the bytes of the overlay
// segment, which the locals of every function that calls none share.
struct LinkerFacts {
    std::optional<uint8_t> framePointer;          // _bp, a data byte
    std::optional<uint8_t> externalFramePointer;  // _bpx, for --xstack
    std::optional<AddressRange> overlay;          // OSEG
};

struct ProgramSymbols {
    std::string source;             // the file they were read from
    std::vector<CodeLabel> labels;  // sorted by address, then functions first
    std::vector<CLine> cLines;      // sorted by address, then line
    std::vector<AsmLine> asmLines;  // sorted by address
    std::vector<Variable> variables;
    std::vector<StructType> structs;
    LinkerFacts linker;
    std::vector<std::string> modules;  // a .cdb's modules (`M:` records), in link order
    SymbolIndex index;

    bool empty() const { return labels.empty() && cLines.empty() && asmLines.empty() && variables.empty(); }
    std::vector<const CodeLabel*> functions() const;
};

// A code label at or below an address, and how far below.
struct LabelPlace {
    const CodeLabel* label = nullptr;
    uint16_t offset = 0;
};

// Sorts the records, ties each C line to the function that holds it, and
// drops exact duplicates. The parsers call it; code that fills the struct by
// hand calls it before any lookup.
void finishSymbols(ProgramSymbols& symbols);

// The label that stands exactly at an address (a function before a plain label).
const CodeLabel* labelAt(const ProgramSymbols& symbols, uint16_t address);
// The greatest label at or below an address, and the offset from it.
LabelPlace labelAtOrBelow(const ProgramSymbols& symbols, uint16_t address);
// The function whose range [start, end] holds the address.
const CodeLabel* functionContaining(const ProgramSymbols& symbols, uint16_t address);
// Where the pc stands in the C source: the greatest line record at or below
// it within its function; outside every function only an initialiser's
// record (one outside every function too) for exactly the stretch of code
// up to the next line record or label.
const CLine* lineAt(const ProgramSymbols& symbols, uint16_t pc);
// Every address of a C line, lowest first. The file is matched on its base name.
std::vector<uint16_t> addressesOfLine(const ProgramSymbols& symbols, std::string_view file, uint32_t line);
// The addresses a name stands for: a function or label (code), a variable
// with a linked address. `main`, `_main`, `ticks`, `_ticks` and
// `sum_to.s` (a local) are all names.
struct NamedAddress {
    uint32_t address = 0;
    bool code = false;
    char space = '?';
    bool variable = false;  // a variable or constant, not a function or label
};
std::vector<NamedAddress> addressesOfName(const ProgramSymbols& symbols, std::string_view name);
// Whether the program has anything of that name, with an address or without
// one (a local held in registers): the names that go before numbers.
bool hasName(const ProgramSymbols& symbols, std::string_view name);

// A variable and the byte of it an address reaches.
struct VariablePlace {
    const Variable* variable = nullptr;
    uint32_t offset = 0;
};
// The data variable (space E, or a local the overlay holds) that covers a
// direct address 00-7F.
VariablePlace dataVariableAt(const ProgramSymbols& symbols, uint8_t direct);
// The variable or constant that begins exactly at a code address (spaces C
// and D) or an xdata address (F), for the constant of MOV DPTR,#.
const Variable* codeConstantAt(const ProgramSymbols& symbols, uint16_t address);
const Variable* xdataVariableAt(const ProgramSymbols& symbols, uint16_t address);

// The name a variable is shown by in a disassembly: the assembler's name of a
// global or file static (`_ticks`), `function.name` for a local.
std::string shownName(const Variable& variable);

}  // namespace tarno
