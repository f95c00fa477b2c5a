#include "platform/terminal/keyboard.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/process/signals.h"
#include "platform/terminal/terminal_modes.h"
#include "support/key_printing.h"
#include "support/test_deadline.h"

namespace vornex {

namespace {

Key ch(unsigned char code) {
  return {KeyKind::character, code};
}
const Key enter{KeyKind::enter, '\r'};
const Key escape{KeyKind::escape, 0x1B};
const Key no_code{KeyKind::no_code, 0};
Key backspace(unsigned char code = 0) {
  return {KeyKind::backspace, code};
}

struct DecodeCase {
  const char* name;
  std::vector<std::string> feeds;  // bytes as they arrive; keys are taken after each feed
  std::vector<Key> keys;           // all keys, the input having gone quiet at the end
};

// Feeds each part, takes what can be taken without waiting, then decides the rest.
std::vector<Key> decode(bool from_terminal, const std::vector<std::string>& feeds) {
  KeyDecoder decoder;
  decoder.from_terminal = from_terminal;
  std::vector<Key> keys;
  Key key;
  for (const std::string& part : feeds) {
    decoder.feed(part.data(), part.size());
    while (decoder.take(key, false)) keys.push_back(key);
  }
  while (decoder.take(key, true)) keys.push_back(key);
  EXPECT_TRUE(decoder.bytes.empty());
  return keys;
}

TEST(KeyDecoderTest, TerminalKeys) {
  const std::string many_parameters = "\x1b[" + std::string(300, '1') + ";5~";
  const DecodeCase cases[] = {
      {"plain characters", {"aZ~"}, {ch('a'), ch('Z'), ch('~')}},
      {"CR and LF are Enter each", {"\r\n\n"}, {enter, enter, enter}},
      {"DEL and BS are backspace", {"\x7f\x08"}, {backspace(0x7f), backspace(0x08)}},
      {"control codes are characters", {"\x03\t"}, {ch(3), ch('\t')}},
      {"high bytes one key each", {"\xc3\xa9"}, {ch(0xc3), ch(0xa9)}},
      {"lone Esc after a quiet spell", {"\x1b"}, {escape}},
      {"Esc pressed twice", {"\x1b\x1b"}, {escape, escape}},
      {"Left arrow", {"\x1b[D"}, {backspace()}},
      {"Left arrow in application mode", {"\x1bOD"}, {backspace()}},
      {"Ctrl+Left gives no code", {"\x1b[1;5D"}, {no_code}},
      {"Up arrow", {"\x1b[A"}, {no_code}},
      {"F1 in application mode", {"\x1bOP"}, {no_code}},
      {"F5", {"\x1b[15~"}, {no_code}},
      {"Delete", {"\x1b[3~"}, {no_code}},
      {"Linux console F2", {"\x1b[[B"}, {no_code}},
      {"Alt+x", {"\x1bx"}, {no_code}},
      {"Esc then a sequence", {"\x1b\x1b[A"}, {escape, no_code}},
      {"keys after a sequence", {"\x1b[Dab"}, {backspace(), ch('a'), ch('b')}},
      {"many parameter bytes are one key", {many_parameters + "q"}, {no_code, ch('q')}},
      {"a sequence cut off by quiet", {"\x1b[12;"}, {no_code}},
      {"ESC O cut off by quiet", {"\x1bO"}, {no_code}},
      {"a control byte ends a sequence", {"\x1b[1\r"}, {no_code, enter}},
      {"split: ESC | [ | D", {"\x1b", "[", "D"}, {backspace()}},
      {"split: ESC [ 1 ; | 5 D", {"\x1b[1;", "5D"}, {no_code}},
      {"split: ESC | O | D", {"\x1b", "O", "D"}, {backspace()}},
      {"split: ESC [ [ | A", {"\x1b[[", "A"}, {no_code}},
      {"split: a ESC | b (no quiet spell between)", {"a\x1b", "b"}, {ch('a'), no_code}},
  };
  for (const DecodeCase& c : cases) {
    EXPECT_EQ(decode(true, c.feeds), c.keys) << c.name;
  }
}

TEST(KeyDecoderTest, StreamKeys) {
  const DecodeCase cases[] = {
      {"characters and CR LF", {"ab\r\n"}, {ch('a'), ch('b'), enter}},
      {"CR, CR LF and LF are one Enter each", {"\r\r\n\n"}, {enter, enter, enter}},
      {"LF CR is two Enters", {"\n\r"}, {enter, enter}},
      {"CR | LF split across reads", {"x\r", "\ny"}, {ch('x'), enter, ch('y')}},
      {"ESC is Esc, no sequences", {"\x1b[D"}, {escape, ch('['), ch('D')}},
      {"DEL and BS are backspace", {"\x7f\x08"}, {backspace(0x7f), backspace(0x08)}},
      {"other bytes are characters", {"\t\x03\xff"}, {ch('\t'), ch(3), ch(0xff)}},
  };
  for (const DecodeCase& c : cases) {
    EXPECT_EQ(decode(false, c.feeds), c.keys) << c.name;
  }
}

TEST(KeyDecoderTest, UnfinishedSequenceWaitsUntilQuiet) {
  KeyDecoder decoder;
  decoder.from_terminal = true;
  Key key;
  for (const char* start : {"\x1b", "\x1b[", "\x1b[1;5", "\x1bO", "\x1b[["}) {
    decoder.bytes = start;
    EXPECT_FALSE(decoder.take(key, false)) << start + 1;
    EXPECT_EQ(decoder.bytes, start);
  }
}

// A pipe whose read end is the keyboard.
struct PipeKeyboard : ::testing::Test {
  int fds[2] = {-1, -1};
  void SetUp() override {
    arm_test_deadline();  // a key wait that never ends must not hang the suite
    ASSERT_EQ(pipe(fds), 0);
    break_requested = 0;
    signal_arrived = 0;
  }
  void TearDown() override {
    close_writer();
    close(fds[0]);
    open_keyboard(-1, false);
  }
  void type(const std::string& bytes) {
    ASSERT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void close_writer() {
    if (fds[1] >= 0) close(fds[1]);
    fds[1] = -1;
  }
  std::vector<Key> keys_until_end() {
    std::vector<Key> keys;
    Key key;
    KeyWait got;
    while ((got = wait_key(key)) == KeyWait::key) keys.push_back(key);
    EXPECT_EQ(got, KeyWait::input_ended);
    return keys;
  }
};

TEST_F(PipeKeyboard, StreamKeysThenInputEnded) {
  open_keyboard(fds[0], false);
  type("ab\r\n\x1b\x7f");
  close_writer();
  EXPECT_EQ(keys_until_end(), (std::vector<Key>{ch('a'), ch('b'), enter, escape, backspace(0x7f)}));
  Key key;
  EXPECT_EQ(wait_key(key), KeyWait::input_ended);  // and it stays ended
}

TEST_F(PipeKeyboard, LoneEscapeIsDecidedWhenNoMoreBytesCome) {
  open_keyboard(fds[0], true);
  type("x\x1b");
  Key key;
  ASSERT_EQ(wait_key(key), KeyWait::key);
  EXPECT_EQ(key, ch('x'));
  ASSERT_EQ(wait_key(key), KeyWait::key);  // the writer stays open: only the quiet decides
  EXPECT_EQ(key, escape);
  type("\x1b[D\x1b[");
  close_writer();
  // An unfinished sequence at the end of input is still one key.
  EXPECT_EQ(keys_until_end(), (std::vector<Key>{backspace(), no_code}));
}

TEST_F(PipeKeyboard, DiscardDropsKeysAlreadyRead) {
  open_keyboard(fds[0], false);
  type("abc");
  close_writer();
  Key key;
  ASSERT_EQ(wait_key(key), KeyWait::key);
  EXPECT_EQ(key, ch('a'));
  discard_typed_keys();
  EXPECT_EQ(wait_key(key), KeyWait::input_ended);
}

TEST_F(PipeKeyboard, BreakSignalInterruptsTheWait) {
  // As a shell starts a program in the front: a test started in the background of a shell
  // without job control finds SIGINT ignored, which the handlers would leave so.
  signal(SIGINT, SIG_DFL);
  install_signal_handlers(false, false);
  open_keyboard(fds[0], false);
  const pid_t parent = getpid();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    usleep(50'000);
    kill(parent, SIGINT);
    _exit(0);
  }
  Key key;
  EXPECT_EQ(wait_key(key), KeyWait::interrupted);
  EXPECT_EQ(break_requested, 1);
  waitpid(child, nullptr, 0);
  // The signal is reported once; the keys still come afterwards.
  type("k");
  ASSERT_EQ(wait_key(key), KeyWait::key);
  EXPECT_EQ(key, ch('k'));
  signal(SIGINT, SIG_DFL);
  break_requested = 0;
}

TEST(TerminalKeyboardTest, KeysThenInputEndedWhenTheTerminalGoes) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  ASSERT_TRUE(enter_raw_mode(slave));
  open_keyboard(slave, true);
  ASSERT_EQ(write(master, "k\r\x1b[D", 5), 5);
  Key key;
  std::vector<Key> keys;
  for (int i = 0; i < 3 && wait_key(key) == KeyWait::key; ++i) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<Key>{ch('k'), enter, backspace()}));
  close(master);
  EXPECT_EQ(wait_key(key), KeyWait::input_ended);
  leave_raw_mode();
  close(slave);
  open_keyboard(-1, false);
}

}  // namespace
}  // namespace vornex
