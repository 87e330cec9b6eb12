#include <gtest/gtest.h>

#include "cpu/register_fields.h"
#include "cpu/running_core.h"

namespace tarno::test {
namespace {

// A value for each register unlike any other's and unlike the start-up ones.
uint16_t distinctValue(int index, int digits) {
    return static_cast<uint16_t>((0x31u + 0x11u * static_cast<unsigned>(index)) << (digits == 4 ? 4 : 0));
}

// A register's value as a number, the run's pc among them, which is held as a code address.
unsigned valueOf(unsigned value) { return value; }
unsigned valueOf(CodeAddress pc) { return pc.address(); }

// The run loop copies its registers by hand (so that each can live in a host
// register); this holds the copy to the list.
TEST(RunningCore, ReloadAndStoreCarryEveryListedRegister) {
    Machine m;
    int index = 0;
    forEachRegister([&](const auto& field) { field.in(m.cpu) = distinctValue(index++, field.digits); });

    RunningCore core(m);
    index = 0;
    forEachRegister([&](const auto& field) {
        EXPECT_EQ(valueOf(field.in(core.cpu)), distinctValue(index++, field.digits)) << field.name << " after reload";
    });

    index = 0;
    forEachRegister([&](const auto& field) { field.in(core.cpu) = distinctValue(index++ + 6, field.digits); });
    core.store();
    index = 0;
    forEachRegister([&](const auto& field) {
        EXPECT_EQ(field.in(m.cpu), distinctValue(index++ + 6, field.digits)) << field.name << " after store";
    });
}

}  // namespace
}  // namespace tarno::test
