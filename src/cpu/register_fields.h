#pragma once
#include <array>
#include <bit>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "cpu/state.h"

namespace tarno {

// One register of CpuState. in() finds it in a CpuState, and in any record
// that holds the registers under the same member names (the run loop's copy),
// so that whatever walks the registers reaches both through the one list.
template <class Access>
struct RegisterField {
    std::string_view name;
    Access in;

    // Enough hexadecimal digits for every value: 2 for a byte, 4 for DPTR and PC.
    static constexpr int digits = 2 * sizeof(std::remove_reference_t<std::invoke_result_t<Access, CpuState&>>);
};
template <class Access>
RegisterField(std::string_view, Access) -> RegisterField<Access>;

// The registers in the order the reports and the test diffs write them.
inline constexpr std::tuple registerFields{
    RegisterField{"A", [](auto& r) -> auto& { return r.a; }},
    RegisterField{"B", [](auto& r) -> auto& { return r.b; }},
    RegisterField{"PSW", [](auto& r) -> auto& { return r.psw; }},
    RegisterField{"SP", [](auto& r) -> auto& { return r.sp; }},
    RegisterField{"DPTR", [](auto& r) -> auto& { return r.dptr; }},
    RegisterField{"PC", [](auto& r) -> auto& { return r.pc; }},
};

// Calls visit with each field of registerFields in turn.
template <class Visit>
constexpr void forEachRegister(Visit&& visit) {
    std::apply([&visit](const auto&... field) { (visit(field), ...); }, registerFields);
}

namespace detail {
// A record of all ones given only the listed fields of a default one is the
// same record when the list leaves no field of CpuState out.
constexpr bool registerFieldsCoverCpuState() {
    std::array<uint8_t, sizeof(CpuState)> ones{};
    ones.fill(0xFF);
    const auto from = std::bit_cast<CpuState>(ones);
    CpuState to{};
    forEachRegister([&](const auto& field) { field.in(to) = field.in(from); });
    return to == from;
}
}  // namespace detail

static_assert(detail::registerFieldsCoverCpuState(), "a field of CpuState is missing from registerFields");

}  // namespace tarno
