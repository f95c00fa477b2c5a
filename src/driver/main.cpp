// vornex: composes test papers from a question bank. It takes options and no other
// argument: the answers to its prompts, --seed, --wait and --check shape the run; --help
// and --version answer without touching the screen, as Linux users expect; anything else
// on the command line is a usage error (driver/command_line).
#include <new>

#include "driver/command_line.h"
#include "driver/main_flow.h"
#include "driver/out_of_memory.h"
#include "platform/process/program_arguments.h"
#include "platform/process/standard_handles.h"

int main(int argc, char** argv) {
  // Before anything that may need memory: a throw that finds none ends in std::terminate.
  vornex::take_over_terminate();
  vornex::open_standard_handles();
  try {
    vornex::take_program_arguments(argc, argv);
    const int status = vornex::answer_command_line(argc, argv);
    if (status >= 0) return status;
  } catch (const std::bad_alloc&) {
    return vornex::report_out_of_memory();
  }
  return vornex::run_program();
}
