/*
 * Checks how KeyDecoder turns raw terminal bytes into key codes. decode looks at a given string
 * and reports a key with the number of bytes it used, while feed and next work on a buffer that
 * keeps unfinished input between reads. The final argument says that no more bytes are coming for
 * now, which settles input that could still grow, such as a lone Esc. Bytes that mean nothing are
 * dropped without harming the keys after them. The tests go from single sequences through split,
 * unknown and malformed input to waiting times, over-long sequences and added ones.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <string_view>
#include <vector>

#include "console/key_decoder.h"

namespace tarno {
namespace {

struct SequenceCase {
    const char* name;
    // Views string literals, which live for the whole program, so the table may outlive the
    // expression that built it.
    std::string_view bytes;
    KeyCode key;
};

void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

class Sequences : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(Sequences, DecodeToTheirKey) {
    const KeyDecoder decoder;
    // Passing false shows that a complete sequence is recognised at once, without waiting for a
    // pause.
    const DecodedKey got = decoder.decode(GetParam().bytes, false);
    EXPECT_EQ(got.key, GetParam().key);
    // The whole sequence must be used up; a byte left over would later come out as a typed
    // character.
    EXPECT_EQ(got.length, GetParam().bytes.size());
}

// Terminals send different bytes for the same key, so several rows share one: Home has five forms
// here. Keypad plus and minus have codes of their own, while a typed + or - stays a character. Of
// the control bytes, 7F and 08 become Backspace and both CR and LF become Enter, but Tab and
// Ctrl-C pass through.
INSTANTIATE_TEST_SUITE_P(
    KeyDecoder, Sequences,
    ::testing::Values(
        SequenceCase{"XtermUp", "\x1b[A", key::Up}, SequenceCase{"XtermDown", "\x1b[B", key::Down},
        SequenceCase{"XtermRight", "\x1b[C", key::Right}, SequenceCase{"XtermLeft", "\x1b[D", key::Left},
        SequenceCase{"AppUp", "\x1bOA", key::Up}, SequenceCase{"AppDown", "\x1bOB", key::Down},
        SequenceCase{"AppRight", "\x1bOC", key::Right}, SequenceCase{"AppLeft", "\x1bOD", key::Left},
        SequenceCase{"XtermHome", "\x1b[H", key::Home}, SequenceCase{"XtermEnd", "\x1b[F", key::End},
        SequenceCase{"AppHome", "\x1bOH", key::Home}, SequenceCase{"AppEnd", "\x1bOF", key::End},
        SequenceCase{"Vt220Home", "\x1b[1~", key::Home}, SequenceCase{"Vt220End", "\x1b[4~", key::End},
        SequenceCase{"RxvtHome", "\x1b[7~", key::Home}, SequenceCase{"RxvtEnd", "\x1b[8~", key::End},
        SequenceCase{"Ins", "\x1b[2~", key::Ins}, SequenceCase{"Del", "\x1b[3~", key::Del},
        SequenceCase{"PgUp", "\x1b[5~", key::PgUp}, SequenceCase{"PgDn", "\x1b[6~", key::PgDn},
        SequenceCase{"XtermF1", "\x1bOP", key::F1}, SequenceCase{"XtermF2", "\x1bOQ", key::F2},
        SequenceCase{"XtermF3", "\x1bOR", key::F3}, SequenceCase{"XtermF4", "\x1bOS", key::F4},
        SequenceCase{"Vt220F1", "\x1b[11~", key::F1}, SequenceCase{"Vt220F4", "\x1b[14~", key::F4},
        SequenceCase{"LinuxF1", "\x1b[[A", key::F1}, SequenceCase{"LinuxF3", "\x1b[[C", key::F3},
        SequenceCase{"LinuxF5", "\x1b[[E", key::F5}, SequenceCase{"F5", "\x1b[15~", key::F5},
        SequenceCase{"F6", "\x1b[17~", key::F6}, SequenceCase{"F7", "\x1b[18~", key::F7},
        SequenceCase{"F8", "\x1b[19~", key::F8}, SequenceCase{"F9", "\x1b[20~", key::F9},
        SequenceCase{"F10", "\x1b[21~", key::F10},
        SequenceCase{"CtrlPgUp", "\x1b[5;5~", key::CtrlPgUp}, SequenceCase{"CtrlPgDn", "\x1b[6;5~", key::CtrlPgDn},
        SequenceCase{"CtrlHome", "\x1b[1;5H", key::CtrlHome}, SequenceCase{"CtrlEnd", "\x1b[1;5F", key::CtrlEnd},
        SequenceCase{"CtrlLeft", "\x1b[1;5D", key::CtrlLeft}, SequenceCase{"CtrlRight", "\x1b[1;5C", key::CtrlRight},
        SequenceCase{"RxvtCtrlPgUp", "\x1b[5^", key::CtrlPgUp}, SequenceCase{"RxvtCtrlPgDn", "\x1b[6^", key::CtrlPgDn},
        SequenceCase{"RxvtCtrlHome", "\x1b[7^", key::CtrlHome}, SequenceCase{"RxvtCtrlEnd", "\x1b[8^", key::CtrlEnd},
        SequenceCase{"RxvtCtrlLeft", "\x1bOd", key::CtrlLeft}, SequenceCase{"RxvtCtrlRight", "\x1bOc", key::CtrlRight},
        SequenceCase{"KeypadPlus", "\x1bOk", key::KeypadPlus}, SequenceCase{"KeypadMinus", "\x1bOm", key::KeypadMinus},
        SequenceCase{"KeypadEnter", "\x1bOM", key::Enter},
        SequenceCase{"PlainPlusStaysACharacter", "+", '+'}, SequenceCase{"PlainMinusStaysACharacter", "-", '-'},
        SequenceCase{"Delete127IsBackspace", "\x7f", key::Backspace},
        SequenceCase{"CtrlHIsBackspace", "\x08", key::Backspace},
        SequenceCase{"CarriageReturnIsEnter", "\r", key::Enter}, SequenceCase{"LineFeedIsEnter", "\n", key::Enter},
        SequenceCase{"TabStays", "\t", 0x09}, SequenceCase{"CtrlCIsACharacter", "\x03", 0x03},
        SequenceCase{"Letter", "g", 'g'}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyDecoder, EscAloneWaitsForMoreThenIsEsc) {
    const KeyDecoder decoder;
    // Length 0 means nothing was used yet: the Esc may be the start of a sequence whose rest has
    // not arrived.
    EXPECT_EQ(decoder.decode("\x1b", false).length, 0u);
    const DecodedKey final = decoder.decode("\x1b", true);
    EXPECT_EQ(final.key, key::Esc);
    EXPECT_EQ(final.length, 1u);
}

TEST(KeyDecoder, StartOfASequenceWaitsUnlessFinal) {
    const KeyDecoder decoder;
    for (const std::string_view part : {"\x1b[", "\x1b[5", "\x1b[5;", "\x1b[5;5", "\x1bO", "\x1b[1;5"}) {
        // The message leaves out the leading Esc, so no raw escape byte reaches the output.
        EXPECT_EQ(decoder.decode(part, false).length, 0u) << part.substr(1);
    }
}

// No sequence starts with two Escs, so the second one proves the first to be a key by itself. The
// second has nothing behind it and stays open until final is true.
TEST(KeyDecoder, TwoEscapesAreTwoEscKeys) {
    KeyDecoder decoder;
    decoder.feed("\x1b\x1b");
    EXPECT_EQ(decoder.next(false), key::Esc);
    EXPECT_EQ(decoder.next(false), key::None);  // the second may start a sequence
    EXPECT_EQ(decoder.next(true), key::Esc);
}

TEST(KeyDecoder, EscBeforeASequenceIsEscThenTheSequence) {
    KeyDecoder decoder;
    decoder.feed("\x1b\x1b[A");
    EXPECT_EQ(decoder.next(false), key::Esc);
    EXPECT_EQ(decoder.next(false), key::Up);
}

// Tries each cut from 1 to 17 in these 18 bytes. With a cut at 1, the first read holds only an Esc
// and must give no key, and the second must still complete CtrlPgUp.
TEST(KeyDecoder, SequencesSplitAcrossReadsAreJoined) {
    const std::string_view all = "\x1b[5;5~\x1b[A\x1bOPq\x1b[21~";
    const std::vector<KeyCode> expected{key::CtrlPgUp, key::Up, key::F1, 'q', key::F10};
    for (std::size_t cut = 1; cut < all.size(); ++cut) {
        KeyDecoder decoder;
        std::vector<KeyCode> got;
        decoder.feed(all.substr(0, cut));
        // Drains the first part before more is fed, so the decoder really meets the cut and has to
        // keep the unfinished bytes.
        for (KeyCode k; (k = decoder.next(false)) != key::None;) got.push_back(k);
        decoder.feed(all.substr(cut));
        for (KeyCode k; (k = decoder.next(false)) != key::None;) got.push_back(k);
        EXPECT_EQ(got, expected) << "cut at " << cut;
    }
}

TEST(KeyDecoder, ManyKeysInOneReadComeOutInOrder) {
    KeyDecoder decoder;
    decoder.feed("ab\x1b[B\r\x7f");
    std::vector<KeyCode> got;
    for (KeyCode k; (k = decoder.next(false)) != key::None;) got.push_back(k);
    EXPECT_EQ(got, (std::vector<KeyCode>{'a', 'b', key::Down, key::Enter, key::Backspace}));
}

// Each unknown sequence goes up to and including its last byte, so neither 2A nor 200~ leaks out
// as typed text. next has to step over it and return the key behind it, because the loop stops at
// the first None.
TEST(KeyDecoder, UnknownSequencesAreDroppedWhole) {
    KeyDecoder decoder;
    decoder.feed("\x1b[1;2A" "x" "\x1b[200~" "y" "\x1bOz" "w");
    std::vector<KeyCode> got;
    for (KeyCode k; (k = decoder.next(false)) != key::None;) got.push_back(k);
    EXPECT_EQ(got, (std::vector<KeyCode>{'x', 'y', 'w'}));
}

// None alone does not tell waiting from dropped; pending does. It is true while the bytes are held
// and false once the final call has thrown them away.
TEST(KeyDecoder, AnUnfinishedUnknownSequenceIsDroppedWhenFinal) {
    KeyDecoder decoder;
    decoder.feed("\x1b[12");
    EXPECT_EQ(decoder.next(false), key::None);
    EXPECT_TRUE(decoder.pending());
    EXPECT_EQ(decoder.next(true), key::None);
    EXPECT_FALSE(decoder.pending());
}

// Collects the keys that the buffer yields. With final false it stops at the first None, which may
// leave unfinished bytes in the decoder.
std::vector<KeyCode> keysOf(KeyDecoder& decoder, bool final = false) {
    std::vector<KeyCode> got;
    // With final true, None can also mean that something was dropped while bytes remain, so the
    // loop goes on until nothing is pending. This relies on every final call using up at least one
    // byte.
    for (KeyCode k; (k = decoder.next(final)) != key::None || (decoder.pending() && final);) {
        if (k != key::None) got.push_back(k);
    }
    return got;
}

struct InputCase {
    const char* name;
    std::string_view bytes;
    std::vector<KeyCode> keys;
};

void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

class Input : public ::testing::TestWithParam<InputCase> {};

TEST_P(Input, GivesItsKeys) {
    KeyDecoder decoder;
    decoder.feed(GetParam().bytes);
    EXPECT_EQ(keysOf(decoder, true), GetParam().keys);
}

// U+263A and U+2190 are the CP437 pictures of codes 01 and 1B; mapped back, the arrow would act as
// Esc, so they give no key. In a, E9, bcde the E9 announces a three-byte character, but b cannot
// continue it, so E9 goes alone and b survives. In Esc Esc x the first Esc is a key, and the
// second joins x as an Alt key and vanishes.
INSTANTIATE_TEST_SUITE_P(
    KeyDecoder, Input,
    ::testing::Values(
        // Characters with a CP437 code among 80-FF are that code; others give no key.
        InputCase{"CharactersWithACp437Code", "\xc3\xa9" "a" "\xc3\xbc\xc3\x9f", {0x82, 'a', 0x81, 0xE1}},
        InputCase{"CharactersWithoutOne", "\xe2\x82\xac" "b" "\xf0\x9f\x98\x80" "c", {'b', 'c'}},
        InputCase{"PicturesOfControlCodesAreNoControlKeys", "\xe2\x98\xba" "\xe2\x86\x90" "d", {'d'}},
        // A byte that begins no valid character goes alone; what follows it stays.
        InputCase{"ThreeByteLeadBeforeAscii", "a\xe9" "bcde", {'a', 'b', 'c', 'd', 'e'}},
        InputCase{"LoneContinuationBytes", "\x80\xbf" "x", {'x'}},
        InputCase{"TwoByteLeadBeforeAscii", "\xc3" "x", {'x'}},
        InputCase{"OverLongSlash", "\xc0\xaf" "x", {'x'}},
        InputCase{"Surrogate", "\xed\xa0\x80" "x", {'x'}},
        InputCase{"BeyondUnicode", "\xf5\x80\x80\x80" "x", {'x'}},
        InputCase{"BadByteBeforeAGoodCharacter", "\xe9\xc3\xbc", {0x81}},
        // Esc and another key at once is an Alt key, which means nothing.
        InputCase{"AltLetter", "\x1bx" "y", {'y'}},
        InputCase{"AltEnter", "\x1b\r", {}},
        InputCase{"AltLineFeed", "\x1b\n", {}},
        InputCase{"AltBackspace", "\x1b\x7f", {}},
        InputCase{"AltDigitThenDigit", "\x1b" "1" "2", {'2'}},
        InputCase{"AltOfAUtf8Character", "\x1b\xc3\xbc" "z", {'z'}},
        InputCase{"EscBeforeEscStaysEsc", "\x1b\x1b" "x", {key::Esc}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyDecoder, ACharacterSplitAcrossReadsIsJoined) {
    KeyDecoder decoder;
    // The first two bytes of a three-byte character: valid so far, so they are held rather than
    // dropped as bad.
    decoder.feed("\xe2\x96");
    EXPECT_EQ(decoder.next(false), key::None);
    EXPECT_TRUE(decoder.pending());
    decoder.feed("\x88" "q");  // U+2588, the full block
    EXPECT_EQ(decoder.next(false), 0xDB);
    EXPECT_EQ(decoder.next(false), 'q');
}

// The argument is the delay for a lone Esc, which a user may really have pressed, so it comes back
// unchanged as 70. Once a second byte shows that a sequence or character has begun, the longer
// fixed wait applies, and with an empty buffer there is nothing to wait for.
TEST(KeyDecoder, WaitsLongerForTheRestOfABegunSequenceThanForALoneEsc) {
    const struct {
        std::string_view bytes;
        int wait;
    } cases[] = {
        {"", 0},
        {"\x1b", 70},
        {"\x1b[", sequenceWaitMs},
        {"\x1bO", sequenceWaitMs},
        {"\x1b[1;5", sequenceWaitMs},
        {"\xe2\x96", sequenceWaitMs},
    };
    for (const auto& c : cases) {
        KeyDecoder decoder;
        decoder.feed(c.bytes);
        EXPECT_EQ(decoder.next(false), key::None);
        EXPECT_EQ(decoder.continuationWaitMs(70), c.wait) << testing::PrintToString(std::string(c.bytes));
    }
    EXPECT_GE(sequenceWaitMs, 400);
}

// Null and empty text give the default, and so does anything that is not wholly a number, such as
// 25ms. Zero is accepted as a real setting. A large value like 600000 is cut to 10000, but
// 99999999999 goes back to the default.
TEST(KeyDecoder, EscDelayComesFromTheVariableWhenItIsASaneNumber) {
    EXPECT_EQ(escapeDelayFromEnvironment(nullptr), defaultEscapeDelayMs);
    EXPECT_EQ(escapeDelayFromEnvironment(""), defaultEscapeDelayMs);
    EXPECT_EQ(escapeDelayFromEnvironment("100"), 100);
    EXPECT_EQ(escapeDelayFromEnvironment("0"), 0);
    EXPECT_EQ(escapeDelayFromEnvironment("fast"), defaultEscapeDelayMs);
    EXPECT_EQ(escapeDelayFromEnvironment("-5"), defaultEscapeDelayMs);
    EXPECT_EQ(escapeDelayFromEnvironment("25ms"), defaultEscapeDelayMs);
    EXPECT_EQ(escapeDelayFromEnvironment("99999999999"), defaultEscapeDelayMs);
    EXPECT_EQ(escapeDelayFromEnvironment("600000"), 10000);
}

// Pasting Esc [ and megabytes of digits: the decoder gives up on the sequence
// at a key sequence's length and drops the rest as it comes, holding no more
// than one read's worth, rather than rescanning an ever longer buffer.
TEST(KeyDecoder, AnOverLongSequenceIsDroppedAsItComes) {
    KeyDecoder decoder;
    decoder.feed("\x1b[");
    const std::string digits(256, '7');
    std::size_t most = 0;
    // 12000 reads of 256 digits come to about 3 MB, enough to make a growing buffer obvious.
    for (int read = 0; read < 12000; ++read) {
        decoder.feed(digits);
        EXPECT_EQ(decoder.next(false), key::None);
        // Measured after next, which is where the surplus digits are dropped.
        most = std::max(most, decoder.bufferedBytes());
    }
    EXPECT_LE(most, longestKeySequence + digits.size());
    // The ~ ends the over-long sequence and disappears with it; x and the Up sequence are ordinary
    // input again.
    decoder.feed("~x\x1b[A");
    EXPECT_EQ(keysOf(decoder), (std::vector<KeyCode>{'x', key::Up}));
}

// A carriage return cannot be part of a sequence, so it ends the dropping and still counts as
// Enter. The 9 after it is then a typed digit, not one more parameter.
TEST(KeyDecoder, AnOverLongSequenceEndsAtAByteThatCannotContinueIt) {
    KeyDecoder decoder;
    decoder.feed("\x1b[" + std::string(100, ';') + "\r9");
    EXPECT_EQ(keysOf(decoder), (std::vector<KeyCode>{key::Enter, '9'}));
}

TEST(KeyDecoder, AfterAPauseTypedDigitsAreKeysAgain) {
    KeyDecoder decoder;
    decoder.feed("\x1b[" + std::string(100, '1'));
    EXPECT_EQ(decoder.next(false), key::None);
    // Still pending although the sequence is already given up: the decoder remembers that it is
    // dropping, and digits arriving now would be swallowed.
    EXPECT_TRUE(decoder.pending());
    EXPECT_EQ(decoder.continuationWaitMs(25), sequenceWaitMs);
    // The pause ends the dropping. Without this call the 5 below would be taken for more of the
    // old sequence.
    EXPECT_EQ(decoder.next(true), key::None);
    EXPECT_FALSE(decoder.pending());
    decoder.feed("5");
    EXPECT_EQ(decoder.next(false), '5');
}

// An added sequence wins over a built-in one with the same bytes, so Up's sequence now gives PgUp.
// One that does not start with Esc is refused, otherwise a plain x could no longer be typed.
TEST(KeyDecoder, AddedSequencesAreRecognisedAndReplaceBuiltIns) {
    KeyDecoder decoder;
    decoder.addSequence("\x1b[25~", key::F10);
    decoder.addSequence("\x1b[A", key::PgUp);
    decoder.addSequence("x", key::F1);  // not an escape sequence: refused
    EXPECT_EQ(decoder.decode("\x1b[25~", false).key, key::F10);
    EXPECT_EQ(decoder.decode("\x1b[A", false).key, key::PgUp);
    EXPECT_EQ(decoder.decode("x", false).key, 'x');
}

TEST(KeyDecoder, EveryBuiltInSequenceStartsWithEscAndDecodesToItsKey) {
    const KeyDecoder decoder;
    for (const KeySequence& s : builtinKeySequences()) {
        // ASSERT rather than EXPECT, since the next lines index into the bytes. At least two are
        // needed because Esc alone is a key of its own.
        ASSERT_GE(s.bytes.size(), 2u);
        EXPECT_EQ(s.bytes[0], '\x1b');
        // Also catches two entries with the same bytes but different keys, as one of them would
        // decode to the other's key.
        EXPECT_EQ(decoder.decode(s.bytes, false).key, s.key) << s.bytes.substr(1);
    }
}

}  // namespace
}  // namespace tarno
