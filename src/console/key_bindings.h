#pragma once
#include <optional>

#include "console/keys.h"

namespace tarno {

// A key of an editor's table and what it does there. Each editor keeps its
// table as data beside its key loop, so that the loop and the editor's help
// page can be checked against the same list.
template <typename Action>
struct KeyBinding {
    KeyCode key;  // letters in upper case
    Action action;
};

// The action a key is bound to in a table, the key taken as given.
template <typename Table>
constexpr auto boundAction(const Table& table, KeyCode key) -> std::optional<decltype(table[0].action)> {
    for (const auto& binding : table) {
        if (binding.key == key) return binding.action;
    }
    return std::nullopt;
}

}  // namespace tarno
