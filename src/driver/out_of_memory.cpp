#include "driver/out_of_memory.h"

#include <cstdlib>
#include <exception>
#include <new>

#include "platform/process/standard_handles.h"
#include "platform/process/text_output.h"
#include "platform/terminal/terminal_modes.h"

namespace vornex {

namespace {

// Whether the screen and keyboard were had, or the check begun: before, no memory is
// "Program too big".
bool started = false;

// Whether std::terminate came from running out of memory: a throw that found no memory for
// its exception (no exception in flight then), or a bad_alloc that nothing caught.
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

[[noreturn]] void end_on_terminate() {
  give_terminal_back();
  if (out_of_memory_at_terminate()) std::_Exit(report_out_of_memory());
  std::abort();
}

}  // namespace

void give_terminal_back() {
  hand_terminal_back();
  leave_raw_mode();
}

void take_over_terminate() {
  std::set_terminate(end_on_terminate);
}

void note_program_started() {
  started = true;
}

int report_out_of_memory() {
  if (!started) {
    write_all(standard_output, "Program too big");
    return too_big_exit_status;
  }
  write_all(standard_error, "vornex: out of memory (Error 7)\n");
  return out_of_memory_exit_status;
}

}  // namespace vornex
