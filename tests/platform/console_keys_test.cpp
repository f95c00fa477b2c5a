// The console's key events turned into terminal bytes: every key the decoder knows gives the
// keys that the bytes of an xterm-style terminal (as tmux sends them) give on Linux.
#include "platform/terminal/console_keys.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "platform/terminal/keyboard.h"
#include "support/key_printing.h"

namespace vornex {

namespace {

namespace mod = console_modifier;
namespace vk = console_key;

Key ch(unsigned char code) {
  return {KeyKind::character, code};
}
const Key enter{KeyKind::enter, '\r'};
const Key escape{KeyKind::escape, 0x1B};
const Key no_code{KeyKind::no_code, 0};
const Key left{KeyKind::backspace, 0};

// A key pressed, giving `unit`.
ConsoleKeyEvent down(uint16_t key, char16_t unit = 0, uint32_t modifiers = 0) {
  return {true, 1, key, unit, modifiers};
}
ConsoleKeyEvent up(uint16_t key, char16_t unit = 0) {
  return {false, 1, key, unit, 0};
}

// The keys a terminal's decoder makes of `bytes`, the input quiet after them.
std::vector<Key> decoded(const std::string& bytes) {
  KeyDecoder decoder;
  decoder.from_terminal = true;
  decoder.feed(bytes.data(), bytes.size());
  std::vector<Key> keys;
  Key key;
  while (decoder.take(key, true)) keys.push_back(key);
  return keys;
}

// The keys of a run of events, as the Windows keyboard takes them: each event's bytes are
// decided on their own, for the next event may come at once.
std::vector<Key> keys_of_events(const std::vector<ConsoleKeyEvent>& events, int& breaks) {
  ConsoleKeyState state;
  std::vector<Key> keys;
  breaks = 0;
  for (const ConsoleKeyEvent& event : events) {
    std::string bytes;
    if (append_console_key_bytes(event, state, bytes)) ++breaks;
    for (const Key& key : decoded(bytes)) keys.push_back(key);
  }
  return keys;
}

// Bytes as they arrive on Linux: bursts, each followed by a pause.
struct Bursts {
  std::vector<std::string> parts;
  Bursts(const char* one) : parts{one} {}  // NOLINT: a single burst is written as its text
  Bursts(std::initializer_list<std::string> many) : parts(many) {}
};

struct KeyCase {
  const char* name;
  std::vector<ConsoleKeyEvent> events;
  Bursts linux_bytes;     // what the terminal sends on Linux for the same keys
  std::vector<Key> keys;  // what the decoder makes of those bytes
};

TEST(ConsoleKeysTest, EveryKeyGivesTheKeysOfTheLinuxBytes) {
  const uint32_t ctrl = mod::left_ctrl;
  const uint32_t altgr = mod::left_ctrl | mod::right_alt;
  const KeyCase cases[] = {
      {"letters and a digit",
       {down('A', 'a'), down('Z', 'Z', mod::shift), down('7', '7')},
       "aZ7",
       {ch('a'), ch('Z'), ch('7')}},
      {"Enter", {down(vk::enter, '\r')}, "\r", {enter}},
      {"Ctrl+Enter is Enter", {down(vk::enter, '\n', ctrl)}, "\r", {enter}},
      {"Backspace", {down(vk::backspace, '\b')}, "\x7f", {Key{KeyKind::backspace, 0x7f}}},
      {"Ctrl+Backspace",
       {down(vk::backspace, 0x7f, ctrl)},
       "\x08",
       {Key{KeyKind::backspace, 0x08}}},
      {"Esc as Windows gives it", {down(vk::escape, 0x1b)}, "\x1b", {escape}},
      {"Esc with no character, as Wine gives it", {down(vk::escape)}, "\x1b", {escape}},
      {"Esc then a letter stay two keys",
       {down(vk::escape), down('X', 'x')},
       {"\x1b", "x"},
       {escape, ch('x')}},
      {"Tab", {down(vk::tab, '\t')}, "\t", {ch('\t')}},
      {"Shift+Tab", {down(vk::tab, '\t', mod::shift)}, "\x1b[Z", {no_code}},
      {"Left", {down(vk::left)}, "\x1b[D", {left}},
      {"Ctrl+Left gives no code", {down(vk::left, 0, ctrl)}, "\x1b[1;5D", {no_code}},
      {"Shift+Left gives no code", {down(vk::left, 0, mod::shift)}, "\x1b[1;2D", {no_code}},
      {"Up, Down, Right",
       {down(vk::up), down(vk::down), down(vk::right)},
       "\x1b[A\x1b[B\x1b[C",
       {no_code, no_code, no_code}},
      {"Home and End", {down(vk::home), down(vk::end)}, "\x1b[H\x1b[F", {no_code, no_code}},
      {"keypad 5 without Num Lock", {down(vk::clear)}, "\x1b[E", {no_code}},
      {"Insert, Delete, Page Up, Page Down",
       {down(vk::insert), down(vk::delete_key), down(vk::page_up), down(vk::page_down)},
       "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
       {no_code, no_code, no_code, no_code}},
      {"Ctrl+Delete", {down(vk::delete_key, 0, ctrl)}, "\x1b[3;5~", {no_code}},
      {"F1 and F4", {down(vk::f1), down(vk::f1 + 3)}, "\x1bOP\x1bOS", {no_code, no_code}},
      {"Shift+F1", {down(vk::f1, 0, mod::shift)}, "\x1b[1;2P", {no_code}},
      {"F5 and F12", {down(vk::f1 + 4), down(vk::f1 + 11)}, "\x1b[15~\x1b[24~", {no_code, no_code}},
      {"F24", {down(vk::f24)}, "\x1b[45~", {no_code}},
      {"the menu key", {down(vk::applications)}, "\x1b[29~", {no_code}},
      {"Alt+x", {down('X', 'x', mod::left_alt)}, "\x1bx", {no_code}},
      {"Alt+Enter", {down(vk::enter, '\r', mod::left_alt)}, "\x1b\r", {no_code}},
      {"AltGr gives the layout's character", {down('Q', '@', altgr)}, "@", {ch('@')}},
      {"AltGr+E gives the euro sign",
       {down('E', u'\u20ac', altgr)},
       "\xe2\x82\xac",
       {ch(0xe2), ch(0x82), ch(0xac)}},
      {"Ctrl+A is a control code", {down('A', 0x01, ctrl)}, "\x01", {ch(0x01)}},
      {"Ctrl+Z is a key like another", {down('Z', 0x1a, ctrl)}, "\x1a", {ch(0x1a)}},
      {"an accented character", {down(0xDE, u'\u00e9')}, "\xc3\xa9", {ch(0xc3), ch(0xa9)}},
      {"a dead key, then the letter it makes",
       {down(0xDE), up(0xDE), down('E', u'\u00ea'), up('E', u'\u00ea')},
       "\xc3\xaa",
       {ch(0xc3), ch(0xaa)}},
      {"a dead key pressed twice gives its accent", {down(0xBA), down(0xBA, '^')}, "^", {ch('^')}},
      {"a character beyond U+FFFF in two halves",
       {down(0, 0xD83D), down(0, 0xDE00)},
       "\xf0\x9f\x98\x80",
       {ch(0xf0), ch(0x9f), ch(0x98), ch(0x80)}},
      {"half a character is dropped",
       {down(0, 0xDE00), down(0, 0xD83D), down('A', 'a')},
       "a",
       {ch('a')}},
      {"Alt and keypad digits: the character when Alt is let go",
       {down(vk::alt, 0, mod::left_alt), down(0x61, 0, mod::left_alt), up(0x61),
        up(vk::alt, u'\u00e9')},
       "\xc3\xa9",
       {ch(0xc3), ch(0xa9)}},
      {"keys let go give nothing", {up('A', 'a'), up(vk::enter, '\r'), up(vk::left)}, {}, {}},
      {"modifier and lock keys alone give nothing",
       {down(vk::shift, 0, mod::shift), down(vk::control, 0, ctrl), down(vk::alt, 0, mod::left_alt),
        down(0x14), down(0x90), down(0x5B)},
       "",
       {}},
      {"a key held down: as many keys as it repeats",
       {{true, 3, 'A', 'a', 0}},
       "aaa",
       {ch('a'), ch('a'), ch('a')}},
      {"Left held down", {{true, 2, vk::left, 0, 0}}, "\x1b[D\x1b[D", {left, left}},
      {"Esc held down", {{true, 2, vk::escape, 0, 0}}, "\x1b\x1b", {escape, escape}},
      {"no repeat count is once", {{true, 0, 'B', 'b', 0}}, "b", {ch('b')}},
  };
  for (const KeyCase& c : cases) {
    int breaks = 0;
    std::vector<Key> linux_keys;
    for (const std::string& burst : c.linux_bytes.parts) {
      for (const Key& key : decoded(burst)) linux_keys.push_back(key);
    }
    ASSERT_EQ(linux_keys, c.keys) << c.name << ": the Linux bytes";
    EXPECT_EQ(keys_of_events(c.events, breaks), c.keys) << c.name;
    EXPECT_EQ(breaks, 0) << c.name;
  }
}

// A terminal turns Ctrl+C, Ctrl+Break and Ctrl+\ into signals that end the run at its next
// check point; a console reports them as a control event, or, with processed input off, as
// keys. As keys they give no bytes and are the break.
TEST(ConsoleKeysTest, BreakKeysGiveNoBytes) {
  const ConsoleKeyEvent breaks[] = {
      down('C', 0x03, mod::left_ctrl),        down('C', 0x03, mod::right_ctrl),
      down(vk::cancel, 0x03, mod::left_ctrl), down(vk::cancel, 0, mod::right_ctrl),
      down(0xDC, 0x1c, mod::left_ctrl),       {true, 4, 'C', 0x03, mod::left_ctrl},
  };
  for (const ConsoleKeyEvent& event : breaks) {
    ConsoleKeyState state;
    std::string bytes;
    EXPECT_TRUE(append_console_key_bytes(event, state, bytes)) << event.virtual_key;
    EXPECT_EQ(bytes, "") << event.virtual_key;
  }
  // Ctrl+C let go, and C itself, are no break.
  ConsoleKeyState state;
  std::string bytes;
  EXPECT_FALSE(append_console_key_bytes(up('C', 0x03), state, bytes));
  EXPECT_FALSE(append_console_key_bytes(down('C', 'c'), state, bytes));
  EXPECT_EQ(bytes, "c");
}

}  // namespace
}  // namespace vornex
