// vornex: composes test papers from a question bank. It takes no arguments; --help and
// --version answer without touching the screen, as Linux users expect, and anything else
// on the command line is a usage error.
#include "driver/command_line.h"
#include "driver/main_flow.h"

int main(int argc, char** argv) {
  const int status = vornex::answer_command_line(argc, argv);
  if (status >= 0) return status;
  return vornex::run_program();
}
