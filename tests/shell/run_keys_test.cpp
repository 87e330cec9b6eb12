// Keys during a G run: which reach the program, which the run menu, which
// are dropped at the stop; and the sleep of a run that can only wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <regex>
#include <string>
#include <vector>

#include "cpu/cycle.h"
#include "cpu/sfr_addresses.h"
#include "io/serial_port.h"
#include "session_fixture.h"
#include "shell/run_commands.h"
#include "shell/run_control.h"

namespace tarno::test {
namespace {

// In a key list: nothing more has come yet; what follows is typed later.
constexpr KeyCode pause = key::None;

// MOV SCON,#50; MOV R0,#0; wait: INC R0; MOV A,R0; ANL A,#3; MOV R0,A;
// JNB RI,wait; MOV A,SBUF; CLR RI; MOV SBUF,A; SJMP wait. The wait loop
// goes round four states before it repeats; each key is echoed.
constexpr std::array<uint8_t, 21> echoWithACycle = {0x75, 0x98, 0x50, 0x78, 0x00, 0x08, 0xE8,
                                                    0x54, 0x03, 0xF8, 0x30, 0x98, 0xF8, 0xE5,
                                                    0x99, 0xC2, 0x98, 0xF5, 0x99, 0x80, 0xF0};
// JNB RI,$; A5.
constexpr std::array<uint8_t, 4> waitThenStop = {0x30, 0x98, 0xFD, 0xA5};
// loop: MOV SBUF,#'.'; MOV A,SCON; SJMP loop: looks for input as it prints.
constexpr std::array<uint8_t, 7> printsWhileLooking = {0x75, 0x99, '.', 0xE5, 0x98, 0x80, 0xF9};

// What an instruction leaves that the program can see, apart from external memory.
struct SeenState {
    uint16_t pc;
    uint8_t a;
    InternalRam iram;
    std::array<uint8_t, 128> sfr;
    bool operator==(const SeenState&) const = default;
};

SeenState seenState(const Machine& m) { return {static_cast<uint16_t>(m.cpu.pc), m.cpu.a, m.iram, m.sfr.bytes}; }

class RunKeysTest : public SessionTest {
protected:
    void SetUp() override { start(); }
    Machine& machine() { return *session->machine; }
    template <std::size_t N>
    void code(const std::array<uint8_t, N>& bytes) {
        for (std::size_t i = 0; i < N; ++i) (*machine().program)[i] = bytes[i];
    }
    void keys(std::initializer_list<KeyCode> list) {
        for (KeyCode k : list) terminal.pushKey(k);
    }
    // The message window's last line with text, and n lines above it, without
    // the figures of how far the run went, which these tests do not look at.
    std::string messageLine(int above = 0) {
        int y = 23;
        while (y > 19 && row(y).substr(1, 78) == std::string(78, ' ')) --y;
        std::string line = std::regex_replace(row(y - above).substr(1, 78),
                                              std::regex(" after [0-9]+ instructions? in [0-9]+\\.[0-9]{3} m?s"), "");
        return line.append(78 - line.size(), ' ');
    }
    static std::string padded(std::string text) { return text.append(78 - text.size(), ' '); }
};

// Keys the program had not taken when the run stopped never become commands.
TEST_F(RunKeysTest, KeysLeftAtTheStopAreDroppedAndCounted) {
    struct Case {
        const char* name;
        std::vector<KeyCode> typed;  // after the Enter at the count prompt
        std::string report;          // the line after the stop; empty: none
    };
    const std::vector<Case> cases = {
        {"the program takes the one key it waits for", {'x'}, ""},
        {"three more than it takes", {'h', pause, 'k', 'y', 'v'},
         "3 keys typed during the run were not taken by the program"},
        {"one more", {'a', pause, 'b'}, "1 key typed during the run was not taken by the program"},
    };
    for (const Case& c : cases) {
        code(waitThenStop);
        machine().cpu.pc = 0;
        machine().sfr.at(sfr::SCON) = 0;
        terminal.pushKey(key::Enter);
        for (KeyCode k : c.typed) terminal.pushKey(k);
        goCommand(*session);
        EXPECT_EQ(machine().cpu.pc, 0x0003) << c.name;
        EXPECT_EQ(terminal.keysLeft(), 0u) << c.name << ": keys left for the command loop";
        if (c.report.empty()) {
            EXPECT_EQ(messageLine(), padded("Executing at 0000, Stopped at 0003")) << c.name;
        } else {
            EXPECT_EQ(messageLine(1), padded("Executing at 0000, Stopped at 0003")) << c.name;
            EXPECT_EQ(messageLine(), padded(c.report)) << c.name;
        }
    }
}

// Esc served ahead of keys the program does not take: the menu comes at
// once; the keys after the Esc are the menu's, those before it stay the
// program's and are dropped when the run ends. The program sees the Escape
// sent and stops: had the Esc waited behind the others, each would have
// gone to the program in turn, and the last of them would stand in SBUF.
TEST_F(RunKeysTest, EscGoesAheadOfQueuedKeys) {
    code(waitThenStop);
    terminal.pushKey(key::Enter);
    std::string paste(500, 'a');
    terminal.pushKeys(paste);
    keys({key::Esc, key::Down, key::Enter});  // Send ESCAPE
    goCommand(*session);
    EXPECT_EQ(machine().cpu.pc, 0x0003) << "the program saw RI and stopped";
    EXPECT_EQ(machine().sfr.at(sfr::SBUF), 0x1B) << "Send ESCAPE was chosen with the keys after the first Esc";
    EXPECT_EQ(session->runControl.runMenuChoice, 1);
    EXPECT_EQ(session->runControl.keysDelivered, 1u) << "only the Escape reached the program";
    EXPECT_EQ(messageLine(), padded("500 keys typed during the run were not taken by the program"));
}

TEST_F(RunKeysTest, KeysBeforeTheEscReachTheProgramWhenTheRunGoesOn) {
    // JNB RI,$; MOV A,SBUF; CLR RI; MOV SBUF,A; SJMP 0000: echoes.
    const std::array<uint8_t, 11> echo = {0x30, 0x98, 0xFD, 0xE5, 0x99, 0xC2, 0x98, 0xF5, 0x99, 0x80, 0xF5};
    code(echo);
    keys({key::Enter, 'o', 'k', key::Esc, key::Esc, pause, pause, pause});
    // The menu is left with Esc: the run goes on and the program echoes o and k.
    terminal.whenIdle = [&](int) {
        terminal.whenIdle = nullptr;
        keys({key::Esc, key::Home, key::Enter});
    };
    goCommand(*session);
    EXPECT_EQ(messageLine(), padded("Executing at 0000ok, Stopped at 0000"));
}

// The program waits in a loop that only a key can leave: the run sleeps, and
// wakes in a state the spinning loop goes through, where the key is taken.
TEST_F(RunKeysTest, ARunThatCanOnlyWaitSleepsInAStateOfItsLoop) {
    code(echoWithACycle);
    std::vector<SeenState> asleep;
    std::vector<int> wokenBy;
    terminal.whenIdle = [&](int otherFd) {
        asleep.push_back(seenState(machine()));
        wokenBy.push_back(otherFd);
        if (asleep.size() == 1) {
            terminal.pushKey('x');
        } else {
            keys({key::Esc, key::Home, key::Enter});
        }
    };
    keys({key::Enter});
    goCommand(*session);
    ASSERT_EQ(asleep.size(), 2u) << "slept before the key and after it";
    EXPECT_EQ(wokenBy, (std::vector<int>{-1, -1})) << "no device: keys alone wake it";
    EXPECT_EQ(messageLine(), padded(format("Executing at 0000x, Stopped at %04x", asleep[1].pc)));

    // The same program spinning, with no key: every state it passes through.
    Machine spinning;
    SerialPort port;
    spinning.serial = &port;
    resetProcessor(spinning);
    *spinning.program = *machine().program;
    std::vector<SeenState> passed;
    beginRun(spinning);
    runStepped(spinning, RunLimits{200, {}, false},
               [&](uint16_t, const std::array<uint8_t, 3>&) { passed.push_back(seenState(spinning)); });
    endRun(spinning);
    EXPECT_NE(std::find(passed.begin(), passed.end(), asleep[0]), passed.end())
        << "the run slept in a state the spinning loop never reaches";

    // Given the key in that state, the spinning loop goes on exactly as the
    // sleeping run did: through the state of its next sleep.
    Machine given;
    given.serial = &port;
    resetProcessor(given);
    *given.program = *machine().program;
    bool keyGiven = false;
    bool reachedTheSecondSleep = false;
    beginRun(given);
    runStepped(given, RunLimits{400, {}, false}, [&](uint16_t, const std::array<uint8_t, 3>&) {
        if (!keyGiven && seenState(given) == asleep[0]) {
            serialReceive(given.sfr, 'x');
            keyGiven = true;
        } else if (keyGiven && seenState(given) == asleep[1]) {
            reachedTheSecondSleep = true;
        }
    });
    endRun(given);
    EXPECT_TRUE(keyGiven);
    EXPECT_TRUE(reachedTheSecondSleep) << "the key taken in the sleeping state leads elsewhere when spinning";
}

TEST_F(RunKeysTest, RunsThatMustNotSleepSpin) {
    struct Case {
        const char* name;
        bool counted;
        bool printing;
    };
    for (const Case& c : {Case{"a counted run", true, false}, Case{"a program that prints as it looks", false, true}}) {
        machine().cpu.pc = 0;
        machine().sfr.at(sfr::SCON) = 0;
        if (c.printing) {
            code(printsWhileLooking);
            // Enough polls for thousands of looks before the Esc.
            terminal.pushKey(key::Enter);
            for (int i = 0; i < 50; ++i) terminal.pushPause();
            keys({key::Esc, key::Home, key::Enter});
        } else {
            code(waitThenStop);
            keys({'5', '0', '0', '0', key::Enter});
        }
        const int before = terminal.inputWaits();
        goCommand(*session);
        EXPECT_EQ(terminal.inputWaits(), before) << c.name << " slept";
    }
}

}  // namespace
}  // namespace tarno::test
