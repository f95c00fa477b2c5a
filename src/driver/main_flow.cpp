#include "driver/main_flow.h"

#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <new>

#include "driver/error_trap.h"
#include "indexing/work_files.h"
#include "papers/generation_phase.h"
#include "platform/colour_choice.h"
#include "platform/keyboard.h"
#include "platform/terminal.h"
#include "platform/terminal_modes.h"
#include "services/beep.h"
#include "services/console.h"
#include "services/files.h"
#include "services/program_end.h"

namespace vornex {

namespace {

// The terminal as the user had it, for an end that cannot go through end_program: its
// modes, the default colours and a visible cursor. Needs no memory.
void give_terminal_back() {
  hand_terminal_back();
  leave_raw_mode();
}

// Whether the screen and keyboard were had: before, no memory is "Program too big".
bool started = false;

void write_quietly(int fd, const char* text, std::size_t size) {
  [[maybe_unused]] const auto written = write(fd, text, size);
}

// Whether std::terminate came from running out of memory: a throw that found no memory for
// its exception (no exception in flight then, or the bad_alloc being handled).
bool out_of_memory_at_terminate() {
  const std::exception_ptr in_flight = std::current_exception();
  if (!in_flight) return true;
  try {
    std::rethrow_exception(in_flight);
  } catch (const std::bad_alloc&) {
    return true;
  } catch (...) {
  }
  return false;
}

// Should the run ever reach std::terminate, the user gets the terminal back first. Memory
// that ran out ends the run as such an end does elsewhere, with one line and no memory
// needed for it.
[[noreturn]] void end_on_terminate() {
  give_terminal_back();
  if (out_of_memory_at_terminate()) {
    if (!started) {
      static constexpr char text[] = "Program too big";
      write_quietly(STDOUT_FILENO, text, sizeof text - 1);
      _exit(1);
    }
    static constexpr char text[] = "vornex: out of memory (Error 7)\n";
    write_quietly(STDERR_FILENO, text, sizeof text - 1);
    _exit(7);
  }
  std::abort();
}

void main_steps() {
  clear_screen();
  locate(1, 1);
  print_text(banner_text);
  end_line();
  run_generation_phase();
  end_line();
  delete_work_files();
  // Everything the run wrote is in its files, or its failure is reported, before the
  // run says it has ended.
  close_run_files();
  print_text("Program Ended");
  end_line();
  beep(2);
  end_program(0);
}

}  // namespace

void run_main_flow() {
  install_error_trap(error_trap);
  run_under_error_trap(main_steps);
  end_program(0);
}

int run_program() {
  std::set_terminate(end_on_terminate);
  try {
    try {
      const ScreenSize size = open_display(colours_from_environment());
      open_keyboard(STDIN_FILENO, keyboard_is_terminal());
      open_console(size.rows, size.cols);
      started = true;
    } catch (const std::bad_alloc&) {
      give_terminal_back();
      static constexpr char text[] = "Program too big";
      [[maybe_unused]] const auto written = write(STDOUT_FILENO, text, sizeof text - 1);
      return 1;
    }
    run_main_flow();
  } catch (const ProgramEnded& end) {
    return end.status;
  } catch (const std::bad_alloc&) {
    // No memory even for the trap's report or the end: the terminal first, then one line
    // that needs none.
    give_terminal_back();
    static constexpr char text[] = "vornex: out of memory (Error 7)\n";
    [[maybe_unused]] const auto written = write(STDERR_FILENO, text, sizeof text - 1);
    return 7;
  }
}

}  // namespace vornex
