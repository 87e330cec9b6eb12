// The run-time pc: jumps set it from 16-bit addresses only, and the tables
// by code address are read through a CodeIndex, which nothing but a 16-bit
// address or a CodeAddress makes.
#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

#include "cpu/code_address.h"

namespace tarno::test {
namespace {

// A jump target computed in int (pc + offset) must be made 16 bits first.
static_assert(std::is_constructible_v<CodeAddress, uint16_t>);
static_assert(!std::is_constructible_v<CodeAddress, int>);
static_assert(!std::is_constructible_v<CodeAddress, uint32_t>);
static_assert(!std::is_assignable_v<CodeAddress&, int>);
static_assert(!std::is_assignable_v<CodeAddress&, uint32_t>);
// No index from a wider number: only an address, a CodeAddress or the sentinel's bytes.
static_assert(std::is_constructible_v<CodeIndex, uint16_t>);
static_assert(!std::is_constructible_v<CodeIndex, uint32_t>);
static_assert(!std::is_constructible_v<CodeIndex, int>);

// An instruction of three bytes at FFFF leaves the pc at the last byte past
// the end; the next fetch, from the sentinel, is known as one past the end
// and takes the pc back to where the bottom of memory is fetched again.
TEST(CodeAddress, AStraightRunPastFFFFStaysWithinTheSentinelAndWrapsBack) {
    for (uint32_t length = 1; length <= 3; ++length) {
        CodeAddress pc = uint16_t{0xFFFF};
        EXPECT_FALSE(pc.fetchedPastTheEnd());
        for (uint32_t k = 0; k < length; ++k) pc.advance();
        EXPECT_EQ(pc.address(), length - 1) << "the address an instruction sees wraps";
        EXPECT_FALSE(pc.standsAt(static_cast<uint16_t>(length - 1))) << "past the end, not at the bottom yet";
        const CodeIndex at = pc.fetchIndex();
        EXPECT_EQ(at.value(), CodeIndex::wrapSentinel + length - 1);
        EXPECT_LT(at.value(), CodeIndex::count);
        pc.advance();  // the opcode fetch from past the end
        ASSERT_TRUE(pc.fetchedPastTheEnd());
        pc.wrapAfterFetch();
        EXPECT_EQ(pc.fetchIndex().value(), length - 1) << "fetched again from the bottom of memory";
    }
}

TEST(CodeAddress, AJumpWrapsItsTargetAndAnOrdinaryFetchIsNotPastTheEnd) {
    CodeAddress pc = uint16_t{0x1234};
    pc = static_cast<uint16_t>(pc.address() + 0x10000 - 0x20);
    EXPECT_EQ(pc.fetchIndex().value(), 0x1214u);
    pc = uint16_t{0xFFFF};
    pc.advance();  // the opcode fetch of the instruction at FFFF
    EXPECT_FALSE(pc.fetchedPastTheEnd());
    EXPECT_EQ(CodeIndex::pastTheEnd(2).value(), CodeIndex::count - 1);
}

}  // namespace
}  // namespace tarno::test
