#include "driver/main_flow.h"

#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <new>

#include "indexing/work_files.h"
#include "papers/generation_phase.h"
#include "platform/keyboard.h"
#include "platform/terminal.h"
#include "platform/terminal_modes.h"
#include "services/beep.h"
#include "services/console.h"
#include "services/error_numbers.h"
#include "services/errors.h"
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

// Should the run ever reach std::terminate, the user gets the terminal back first.
[[noreturn]] void end_on_terminate() {
  give_terminal_back();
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

void error_trap() {
  const int16_t n = error_number();
  if (n == error_file_not_found) {
    print_text("The program cannot find this file.");
    end_line();
    print_text("Please check that you have entered the file name correctly.");
    end_line();
    print_text("Program Ended.");
    end_line();
    end_program(n);
  }
  print_text("An Unexpected Error Has Occurred. Error No. is:");
  print_number(n);
  end_line();
  end_program(n);
}

void run_main_flow() {
  install_error_trap(error_trap);
  run_under_error_trap(main_steps);
  end_program(0);
}

int run_program() {
  std::set_terminate(end_on_terminate);
  try {
    try {
      const ScreenSize size = open_display();
      open_keyboard(STDIN_FILENO, keyboard_is_terminal());
      open_console(size.rows, size.cols);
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
