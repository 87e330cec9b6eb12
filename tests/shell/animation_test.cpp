/*
 * Runs the animation command on a session whose terminal takes queued keys, and checks the title
 * in the message border, the pace kept afterwards and what becomes of the keys. Keys are queued
 * first, and the command then consumes them as if they were typed while it runs. An animation ends
 * by Esc, at the address given or at a breakpoint, or is frozen when the keys run out so that the
 * screen can be read midway. The tests at the end check the pace functions without a session.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "cpu/sfr_addresses.h"
#include "session_fixture.h"
#include "shell/animation_pace.h"
#include "shell/run_commands.h"

namespace tarno::test {
namespace {

// The message window's top border, where an animation shows its pace.
constexpr int borderRow = 18;

class AnimationTest : public SessionTest {
protected:
    void SetUp() override { start(); }
    Machine& machine() { return *session->machine; }
    void keys(std::initializer_list<KeyCode> list) {
        for (KeyCode k : list) terminal.pushKey(k);
    }
    // The pace is kept in the session and not in the command, which is why it lasts from one
    // animation to the next.
    int pace() const { return session->runControl.animationPace; }
    // The screen as it stands while the animation waits for its next step.
    void watchAnimation(std::initializer_list<KeyCode> typed) {
        keys(typed);
        freezeWhenKeysRunOut([&] { animateCommand(*session); });
    }
    std::string title(int pace) { return std::string(" ").append(paceText(pace)).append(" "); }
};

TEST_F(AnimationTest, ThePaceStandsInTheMessageBorderWhileAnimating) {
    // Taken before the title is drawn, to compare with the border after the animation has ended.
    const std::string border = row(borderRow);
    watchAnimation({key::Enter});
    EXPECT_EQ(shownAt(1, borderRow, title(startingAnimationPace).size()), title(startingAnimationPace));
    EXPECT_EQ(shownAt(1, borderRow, 30), " Pace 5: 10 steps/s, keys 1-9 ");
    EXPECT_EQ(terminal.attr(1, borderRow), 0x70) << "in the colours of a window title";
    EXPECT_EQ(machine().cpu.pc, 0x0001) << "frozen after the first step";

    // Ended by Esc: the border is whole again and the stop text follows the
    // animation's own line, as if no title had been drawn.
    keys({key::Enter, key::Esc});
    // The frozen run left the pc at 0001, so this one starts there, makes one step and is stopped
    // at 0002.
    animateCommand(*session);
    EXPECT_EQ(row(borderRow), border);
    EXPECT_TRUE(row(22).substr(1).starts_with("Animating at 0001, Stopped at 0002 after 1 instruction ")) << row(22);
}

TEST_F(AnimationTest, DigitsSetThePaceWhichTheNextAnimationKeeps) {
    // Enter answers the question, '2' sets the pace, 'x' and '0' are swallowed without effect, and
    // Esc ends the animation.
    keys({key::Enter, '2', 'x', '0', key::Esc});
    animateCommand(*session);
    EXPECT_EQ(pace(), 2);
    EXPECT_EQ(machine().sfr.at(sfr::SCON) & sfr::RI, 0) << "keys other than Esc do not reach the serial port";
    EXPECT_EQ(terminal.keysLeft(), 0u);

    watchAnimation({key::Enter});
    EXPECT_EQ(shownAt(1, borderRow, title(2).size()), title(2));
}

TEST_F(AnimationTest, ThePaceChangesOnTheBorderAtOnce) {
    watchAnimation({key::Enter, '9'});
    EXPECT_EQ(shownAt(1, borderRow, title(9).size()), title(9));
    // The title for pace 5 fills all 30 columns and this one 28, so the last two must be border
    // again.
    EXPECT_EQ(shownAt(1, borderRow, 30), " Pace 9: no pause, keys 1-9 --") << "the longer title leaves nothing behind";
}

// Typed during the last step, keys are the animation's, not commands.
TEST_F(AnimationTest, KeysTypedDuringTheLastStepAreTakenByTheAnimation) {
    // '1' and Enter make 0001 the end, one step from the start. 'k' and '7' are left for that
    // step: one is dropped, the other still sets the pace.
    keys({'1', key::Enter, 'k', '7'});
    animateCommand(*session);
    EXPECT_EQ(machine().cpu.pc, 0x0001);
    EXPECT_EQ(terminal.keysLeft(), 0u) << "a key was left for the command loop";
    EXPECT_EQ(pace(), 7);
}

TEST_F(AnimationTest, ABreakpointStillEndsItAndTheKeysTypedGoWithIt) {
    ASSERT_EQ(addBreakpoint(session->breakpoints, 0x0003), AddBreakpoint::Added);
    // Three steps lead to 0003 and four keys are queued, so the end of the animation must also
    // clear what the steps did not use.
    keys({key::Enter, 'z', 'z', 'z', 'z'});
    animateCommand(*session);
    EXPECT_EQ(machine().cpu.pc, 0x0003);
    EXPECT_EQ(terminal.keysLeft(), 0u);
}

TEST(AnimationPaces, RunFromAboutTwoAStepToNoPause) {
    EXPECT_EQ(stepsPerSecond(firstAnimationPace), 2);
    EXPECT_EQ(stepsPerSecond(startingAnimationPace), 10) << "a pace a person can follow";
    // A rate of 0 stands for no waiting, not for standing still; the interval below is 0 as well.
    EXPECT_EQ(stepsPerSecond(lastAnimationPace), 0) << "9 is no pause";
    EXPECT_EQ(stepInterval(lastAnimationPace).count(), 0);
    // Each interval must be strictly shorter than the one before. The last pace is left out, as
    // its interval of 0 is checked above.
    for (int pace = firstAnimationPace + 1; pace < lastAnimationPace; ++pace) {
        EXPECT_LT(stepInterval(pace), stepInterval(pace - 1)) << "pace " << pace << " is not faster";
    }
}

TEST(AnimationPaces, OnlyTheDigitsOneToNineChooseOne) {
    for (int digit = 1; digit <= 9; ++digit) EXPECT_EQ(paceOfKey('0' + digit), digit);
    // '0' and ':' are the characters right before '1' and right after '9', where a range check off
    // by one would show.
    for (KeyCode k : {KeyCode{'0'}, KeyCode{'a'}, KeyCode{':'}, key::F1, key::Enter, key::None})
        EXPECT_FALSE(paceOfKey(k).has_value()) << k;
}

}  // namespace
}  // namespace tarno::test
