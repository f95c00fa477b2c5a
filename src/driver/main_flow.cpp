#include "driver/main_flow.h"

#include <unistd.h>

#include <new>

#include "indexing/work_files.h"
#include "papers/generation_phase.h"
#include "platform/keyboard.h"
#include "platform/terminal.h"
#include "services/console.h"
#include "services/errors.h"
#include "services/files.h"

namespace vornex {

namespace {

void main_steps() {
  clear_screen();
  locate(1, 1);
  print_text(banner_text);
  end_line();
  run_generation_phase();
  end_line();
  delete_work_file(work_data_file_name);
  delete_work_file(work_index_file_name);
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
  if (n == 53) {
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
  try {
    try {
      const ScreenSize size = open_display();
      open_keyboard(STDIN_FILENO, isatty(STDIN_FILENO) == 1);
      open_console(size.rows, size.cols);
    } catch (const std::bad_alloc&) {
      static constexpr char text[] = "Program too big";
      [[maybe_unused]] const auto written = write(STDOUT_FILENO, text, sizeof text - 1);
      return 1;
    }
    run_main_flow();
  } catch (const ProgramEnded& end) {
    return end.status;
  }
}

}  // namespace vornex
