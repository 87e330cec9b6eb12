#include "views/sfr_window.h"

#include "cpu/addressing.h"

namespace tarno {
namespace {

bool isAddressByte(char c) { return (static_cast<uint8_t>(c) & 0x80) != 0; }

}  // namespace

std::size_t SfrList::size() const {
    std::size_t n = 0;
    for (const char c : bytes_) n += isAddressByte(c) ? 1 : 0;
    return n;
}

std::optional<SfrListEntry> SfrList::entry(std::size_t index) const {
    std::size_t seen = 0;
    for (std::size_t at = 0; at < bytes_.size(); ++at) {
        if (!isAddressByte(bytes_[at])) continue;
        if (seen++ != index) continue;
        std::size_t end = at + 1;
        while (end < bytes_.size() && !isAddressByte(bytes_[end]) && bytes_[end] != '\0') ++end;
        return SfrListEntry{static_cast<uint8_t>(bytes_[at]), bytes_.substr(at + 1, end - at - 1)};
    }
    return std::nullopt;
}

std::optional<std::size_t> sfrEntryForLetter(const SfrList& list, std::size_t column, KeyCode letter) {
    const KeyCode upper = upperCaseKey(letter);
    if (upper < 'A' || upper >= 'A' + static_cast<KeyCode>(sfrRowsPerColumn)) return std::nullopt;
    const std::size_t index = column * sfrRowsPerColumn + static_cast<std::size_t>(upper - 'A');
    if (index >= list.size()) return std::nullopt;
    return index;
}

void drawSfrList(Console& console, WindowHandle window, Machine& m, const SfrList& list, std::size_t column) {
    const std::size_t entries = list.size();
    for (std::size_t i = 0; i < entries; ++i) {
        const SfrListEntry entry = *list.entry(i);
        const std::size_t entryColumn = i / sfrRowsPerColumn;
        const std::size_t row = i % sfrRowsPerColumn;
        console.gotoXY(static_cast<int>(entryColumn) * sfrColumnWidth + 1, static_cast<int>(row), window);
        if (entryColumn == column) {
            console.printWindow(window, "%c:", static_cast<char>('A' + row));
        } else {
            console.putString("  ", window);
        }
        console.printWindow(window, " %-8s -%02x", entry.name, unsigned{readDirect(m, entry.address)});
    }
}

}  // namespace tarno
