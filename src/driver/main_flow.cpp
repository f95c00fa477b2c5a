#include "driver/main_flow.h"

#include <new>

#include "driver/error_trap.h"
#include "driver/out_of_memory.h"
#include "indexing/work_files.h"
#include "papers/generation_phase.h"
#include "platform/process/standard_handles.h"
#include "platform/terminal/colour_choice.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal.h"
#include "services/beep.h"
#include "services/console.h"
#include "services/files.h"
#include "services/program_end.h"

namespace vornex {

namespace {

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
  try {
    const ScreenSize size = open_display(colours_from_environment());
    open_keyboard(standard_input, keyboard_is_terminal());
    open_console(size.rows, size.cols);
    note_program_started();
    run_main_flow();
  } catch (const ProgramEnded& end) {
    return end.status;
  } catch (const std::bad_alloc&) {
    // No memory to start, or even for the trap's report or the end: the terminal first,
    // then one line that needs none.
    give_terminal_back();
    return report_out_of_memory();
  }
}

}  // namespace vornex
