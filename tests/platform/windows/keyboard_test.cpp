// The Win32 keyboard over a real pipe: keys read from standard input as bytes, the end of
// the input, and a break that came before a read that would wait for ever.
#include "platform/terminal/keyboard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>

#include <string_view>
#include <vector>

namespace vornex {
namespace {

// A pipe of the C run-time, in binary mode, as standard input is after the program's start.
struct Pipe {
  int ends[2] = {-1, -1};
  Pipe() { EXPECT_EQ(_pipe(ends, 4096, _O_BINARY), 0); }
  ~Pipe() {
    close_writer();
    if (ends[0] >= 0) _close(ends[0]);
  }
  void write(std::string_view bytes) {
    ASSERT_EQ(_write(ends[1], bytes.data(), static_cast<unsigned>(bytes.size())),
              static_cast<int>(bytes.size()));
  }
  void close_writer() {
    if (ends[1] >= 0) _close(ends[1]);
    ends[1] = -1;
  }
};

TEST(Win32KeyboardTest, PipedBytesAreKeysUntilTheInputEnds) {
  Pipe pipe;
  pipe.write("ab\r\nc\xc3\xa9");
  pipe.close_writer();
  open_keyboard(pipe.ends[0], false);
  const std::vector<Key> expected = {{KeyKind::character, 'a'},  {KeyKind::character, 'b'},
                                     {KeyKind::enter, '\r'},     {KeyKind::character, 'c'},
                                     {KeyKind::character, 0xc3}, {KeyKind::character, 0xa9}};
  for (const Key& want : expected) {
    Key key;
    ASSERT_EQ(wait_key(key), KeyWait::key);
    EXPECT_EQ(key, want);
  }
  Key key;
  EXPECT_EQ(wait_key(key), KeyWait::input_ended);
  EXPECT_EQ(wait_key(key), KeyWait::input_ended);
}

// The pipe's writer stays open, so a read would wait for ever: the break must keep the
// read from being made, and the wait must say it was interrupted.
TEST(Win32KeyboardTest, ABreakBeforeTheReadEndsTheWait) {
  Pipe pipe;
  open_keyboard(pipe.ends[0], false);
  break_requested = 1;
  signal_arrived = 0;
  Key key;
  EXPECT_EQ(wait_key(key), KeyWait::interrupted);
  // Bytes that came meanwhile are still read once the break is dealt with.
  break_requested = 0;
  pipe.write("x");
  ASSERT_EQ(wait_key(key), KeyWait::key);
  EXPECT_EQ(key, (Key{KeyKind::character, 'x'}));
}

}  // namespace
}  // namespace vornex
