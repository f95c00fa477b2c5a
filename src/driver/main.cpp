// vornex: composes test papers from a question bank. It takes options and no other
// argument: the answers to its prompts, --seed, --wait and --check shape the run; --help
// and --version answer without touching the screen, as Linux users expect; anything else
// on the command line is a usage error (driver/command_line).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "driver/command_line.h"
#include "driver/main_flow.h"
#include "driver/out_of_memory.h"

namespace {

// Standard input, output and error that the caller closed are opened on /dev/null first,
// before any file of the run is opened: otherwise a work file would take the number of
// standard output, and the final screen would be written into it.
void open_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free number is taken, which is this one: the lower ones are open.
    const int opened = ::open("/dev/null", O_RDWR | O_NOCTTY);
    if (opened >= 0 && opened != fd) ::close(opened);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything that may need memory: a throw that finds none ends in std::terminate.
  vornex::take_over_terminate();
  open_standard_descriptors();
  try {
    const int status = vornex::answer_command_line(argc, argv);
    if (status >= 0) return status;
  } catch (const std::bad_alloc&) {
    return vornex::report_out_of_memory();
  }
  return vornex::run_program();
}
