#include "symbols/block_scope.h"

#include <algorithm>
#include <limits>

namespace tarno {

bool isLocalOf(const Variable& v, const CodeLabel& function) {
    return v.scope == SymbolScope::Local && v.function == function.name &&
           (function.module.empty() || v.module.empty() || v.module == function.module);
}

FunctionBlocks::FunctionBlocks(const ProgramSymbols& symbols, const CodeLabel& function)
    : symbols_(symbols), function_(static_cast<int32_t>(&function - symbols.labels.data())) {
    // A declaration's level is its block's. A line record's is not always:
    // the line of an initialised declaration comes one level deeper.
    for (const Variable& v : symbols.variables)
        if (isLocalOf(v, function)) levels_[v.block] = v.level;
    std::map<uint32_t, uint32_t> fromLines;
    for (const CLine& line : symbols.cLines) {
        if (line.function != function_) continue;
        auto [at, added] = fromLines.emplace(line.block, line.level);
        if (!added) at->second = std::min(at->second, line.level);
    }
    for (const auto& [block, level] : fromLines) levels_.emplace(block, level);
}

InScope FunctionBlocks::holds(uint32_t outer, uint32_t outerLevel, uint32_t inner) const {
    if (outer == inner) return InScope::Yes;
    if (outer > inner) return InScope::No;
    // Blocks outer+1 .. inner: one at outer's level or above closes outer before inner.
    std::size_t known = 0;
    for (auto it = levels_.upper_bound(outer); it != levels_.end() && it->first <= inner; ++it) {
        if (it->second <= outerLevel) return InScope::No;
        ++known;
    }
    return known == inner - outer ? InScope::Yes : InScope::Unsure;
}

std::vector<uint32_t> FunctionBlocks::blocksAt(uint16_t pc) const {
    std::vector<uint32_t> blocks;
    const CLine* here = lineAt(symbols_, pc);
    if (here == nullptr || here->function != function_) return blocks;
    for (const CLine& line : symbols_.cLines)
        if (line.function == function_ && line.line == here->line && line.file == here->file)
            blocks.push_back(line.block);
    std::sort(blocks.begin(), blocks.end());
    blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
    return blocks;
}

InScope FunctionBlocks::scopeAt(const Variable& local, uint16_t pc) const {
    // Parameters and the body's locals (level 1) are in scope in the whole function.
    if (local.level <= 1) return InScope::Yes;
    const std::vector<uint32_t> blocks = blocksAt(pc);
    if (blocks.empty()) return InScope::Unsure;
    bool yes = false, no = false;
    for (uint32_t block : blocks) {
        const InScope s = holds(local.block, local.level, block);
        if (s == InScope::Unsure) return InScope::Unsure;
        (s == InScope::Yes ? yes : no) = true;
    }
    return yes && no ? InScope::Unsure : yes ? InScope::Yes : InScope::No;
}

const CLine* FunctionBlocks::firstLine(uint32_t block) const {
    // The block and those nested in it run up to the first block at its level or above.
    const auto own = levels_.find(block);
    uint32_t end = std::numeric_limits<uint32_t>::max();
    if (own != levels_.end())
        for (auto it = std::next(own); it != levels_.end(); ++it)
            if (it->second <= own->second) {
                end = it->first;
                break;
            }
    const CLine* first = nullptr;
    for (const CLine& line : symbols_.cLines)
        if (line.function == function_ && line.block >= block && line.block < end &&
            (first == nullptr || line.line < first->line))
            first = &line;
    return first;
}

}  // namespace tarno
