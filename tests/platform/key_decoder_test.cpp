#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_decoder.hpp"
#include "key_print.hpp"

using namespace tb;

namespace {

struct Case {
    std::string bytes;
    std::vector<Key> keys;
};

Key ext(uint8_t s) { return Key{s, 0}; }

// Every key the programs use, in the forms xterm, tmux, rxvt and the Linux
// console send. No entry ends in a way that changes how the next one reads
// (a lone ESC, a CR before an LF), so they can be strung together.
const std::vector<Case>& cases() {
    static const std::vector<Case> c = {
        {"a", {{30, 'a'}}},
        {"Q", {{16, 'Q'}}},
        {"z", {{44, 'z'}}},
        {"m", {{50, 'm'}}},
        {"1", {{2, '1'}}},
        {"0", {{11, '0'}}},
        {" ", {{57, ' '}}},
        {"/", {{53, '/'}}},
        {"?", {{53, '?'}}},
        {"-", {{12, '-'}}},
        {"\r", {{28, 13}}},
        {"\t", {{15, 9}}},
        {"\x7f", {{14, 8}}},
        {"\b", {{14, 8}}},
        {"\x03", {{46, 3}}},  // Ctrl+C as a key (when the terminal passes it)
        {"\x1bOP", {ext(59)}},
        {"\x1bOQ", {ext(60)}},
        {"\x1bOR", {ext(61)}},
        {"\x1bOS", {ext(62)}},
        {"\x1b[11~", {ext(59)}},
        {"\x1b[12~", {ext(60)}},
        {"\x1b[15~", {ext(63)}},
        {"\x1b[17~", {ext(64)}},
        {"\x1b[18~", {ext(65)}},
        {"\x1b[19~", {ext(66)}},
        {"\x1b[20~", {ext(67)}},
        {"\x1b[21~", {ext(68)}},
        {"\x1b[[A", {ext(59)}},
        {"\x1b[[E", {ext(63)}},
        {"\x1b[1;2P", {ext(59)}},  // modifiers ignored
        {"\x1b[A", {ext(72)}},
        {"\x1b[B", {ext(80)}},
        {"\x1b[D", {ext(75)}},
        {"\x1b[C", {ext(77)}},
        {"\x1bOA", {ext(72)}},
        {"\x1b[1;5C", {ext(77)}},
        {"\x1b[H", {ext(71)}},
        {"\x1b[F", {ext(79)}},
        {"\x1b[1~", {ext(71)}},
        {"\x1b[4~", {ext(79)}},
        {"\x1bOH", {ext(71)}},
        {"\x1b[5~", {ext(73)}},
        {"\x1b[6~", {ext(81)}},
        {"\x1b[2~", {ext(82)}},
        {"\x1b[3~", {ext(83)}},
        {"\x1bOM", {{28, 13}}},
        {"\xc3\xa9", {{0, 0x82}}},      // é
        {"\xe2\x95\x94", {{0, 0xC9}}},  // ╔
        {"\xe2\x82\xac", {}},           // € is not in the character set
        {"\x1b[200~", {}},              // unknown sequences give nothing
        {"\x1b[?1;2c", {}},
    };
    return c;
}

std::string all_bytes() {
    std::string s;
    for (const auto& c : cases()) s += c.bytes;
    return s;
}

std::vector<Key> all_keys() {
    std::vector<Key> k;
    for (const auto& c : cases()) k.insert(k.end(), c.keys.begin(), c.keys.end());
    return k;
}

std::vector<Key> drain(KeyDecoder& d) {
    std::vector<Key> out;
    while (auto k = d.next()) out.push_back(*k);
    return out;
}

}  // namespace

TEST(KeyDecoder, DecodesEachKey) {
    for (const auto& c : cases()) {
        KeyDecoder d;
        d.feed(c.bytes);
        // A complete key is there at once, without waiting for a flush.
        EXPECT_EQ(drain(d), c.keys) << testing::PrintToString(c.bytes);
        EXPECT_FALSE(d.holding()) << testing::PrintToString(c.bytes);
    }
}

TEST(KeyDecoder, SequencesSplitAtAnyByteDecodeTheSame) {
    const std::string bytes = all_bytes();
    const std::vector<Key> expected = all_keys();
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        KeyDecoder d;
        d.feed(bytes.substr(0, cut));
        auto got = drain(d);
        d.feed(bytes.substr(cut));
        auto rest = drain(d);
        got.insert(got.end(), rest.begin(), rest.end());
        EXPECT_EQ(got, expected) << "cut at " << cut;
    }
    KeyDecoder one_by_one;
    std::vector<Key> got;
    for (char c : bytes) {
        one_by_one.feed(static_cast<unsigned char>(c));
        auto k = drain(one_by_one);
        got.insert(got.end(), k.begin(), k.end());
    }
    EXPECT_EQ(got, expected);
}

TEST(KeyDecoder, LoneEscapeWaitsUntilFlushed) {
    KeyDecoder d;
    d.feed("\x1b");
    EXPECT_FALSE(d.has_key());
    EXPECT_TRUE(d.holding());
    d.flush();
    EXPECT_EQ(drain(d), (std::vector<Key>{kEscKey}));

    // A sequence cut short: Escape, then the bytes as typed.
    d.feed("\x1b[");
    d.flush();
    EXPECT_EQ(drain(d), (std::vector<Key>{kEscKey, {26, '['}}));

    EXPECT_EQ(decode_keys("\x1b\x1b"), (std::vector<Key>{kEscKey, kEscKey}));
    EXPECT_EQ(decode_keys("\x1bq"), (std::vector<Key>{kEscKey, {16, 'q'}}));
    EXPECT_EQ(decode_keys("x\x1b"), (std::vector<Key>{{45, 'x'}, kEscKey}));
}

TEST(KeyDecoder, LineEndsGiveOneEnterEach) {
    const Key enter = kEnterKey;
    EXPECT_EQ(decode_keys("\r\n"), (std::vector<Key>{enter}));
    EXPECT_EQ(decode_keys("\n\n"), (std::vector<Key>{enter, enter}));
    EXPECT_EQ(decode_keys("\r\r\n"), (std::vector<Key>{enter, enter}));
    EXPECT_EQ(decode_keys("\r\n\n"), (std::vector<Key>{enter, enter}));
    EXPECT_EQ(decode_keys("\ra\n"), (std::vector<Key>{enter, {30, 'a'}, enter}));
}

TEST(KeyDecoder, ForeignBytesAndNoise) {
    // A byte that is not UTF-8 is a CP437 character; an incomplete UTF-8
    // character at the end too.
    EXPECT_EQ(decode_keys("\x82x"), (std::vector<Key>{{0, 0x82}, {45, 'x'}}));
    EXPECT_EQ(decode_keys("\xc3"), (std::vector<Key>{{0, 0xC3}}));
    // An overlong sequence is dropped through its final byte rather than
    // held for ever, wherever the reads cut it.
    const std::string overlong = "\x1b[" + std::string(40, '1') + "Ab";
    EXPECT_EQ(decode_keys(overlong), (std::vector<Key>{{48, 'b'}}));
    for (std::size_t cut = 0; cut <= overlong.size(); ++cut) {
        KeyDecoder split;
        split.feed(overlong.substr(0, cut));
        EXPECT_LE(split.holding() ? cut : 0, 32u);
        split.feed(overlong.substr(cut));
        EXPECT_EQ(drain(split), (std::vector<Key>{{48, 'b'}})) << cut;
    }
    // A terminal's answers to questions asked of it are no keys, whole or
    // cut anywhere; ESC _ before anything but G is Escape as before.
    const std::string answers = "\x1b_Gi=31;OK\x1b\\\x1b[?62;4;22c\x1b[4;600;800tb";
    for (std::size_t cut = 0; cut <= answers.size(); ++cut) {
        KeyDecoder split;
        split.feed(answers.substr(0, cut));
        split.feed(answers.substr(cut));
        EXPECT_EQ(drain(split), (std::vector<Key>{{48, 'b'}})) << cut;
    }
    EXPECT_EQ(decode_keys("\x1b_x"), (std::vector<Key>{kEscKey, {12, '_'}, {45, 'x'}}));

    KeyDecoder d;
    d.feed("b\x1b");
    d.reset();
    EXPECT_FALSE(d.has_key());
    EXPECT_FALSE(d.holding());
}
