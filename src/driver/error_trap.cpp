#include "driver/error_trap.h"

#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "driver/failure_line.h"
#include "services/console.h"
#include "services/error_numbers.h"
#include "services/errors.h"
#include "services/program_end.h"

namespace vornex {

namespace {

ErrorTrap installed_trap = nullptr;

// The report's form of a number: a sign character (blank or "-") and the digits.
std::string signed_digits(int64_t n) {
  std::string text = n < 0 ? "-" : " ";
  text += std::to_string(n < 0 ? -n : n);
  return text;
}

bool goes_to_the_report(int16_t n) {
  return n >= first_fatal_error || installed_trap == nullptr;
}

// Every end by an error: the screen as the trap or the report left it, and the error's
// line for whoever reads standard error.
[[noreturn]] void end_by_error(int16_t n) {
  const FailureLine line = failure_line(n, error_subject());
  end_program(n, line.text());
}

}  // namespace

void install_error_trap(ErrorTrap trap) {
  installed_trap = trap;
  forget_error_number();
}

void run_under_error_trap(void (*body)()) {
  try {
    try {
      body();
    } catch (const std::bad_alloc&) {
      raise_error(error_out_of_memory);
    }
  } catch (const RaisedError& raised) {
    if (goes_to_the_report(raised.number)) report_unhandled_error();
    try {
      installed_trap();
    } catch (const RaisedError&) {
      report_unhandled_error();  // an error inside the trap
    }
    // A trap that comes back has nothing more to do: the program ends all the same.
    end_by_error(error_number());
  } catch (const BreakRequested&) {
    end_by_break();
  }
}

void report_unhandled_error() {
  end_line();
  const int16_t n = error_number();
  std::string report = "Error" + signed_digits(n);
  const uint32_t position = raised_error_position();
  if (position != 0) report += " at pgm-ctr:" + signed_digits(position);
  write_characters(report);
  end_by_error(n);
}

void error_trap() {
  const int16_t n = error_number();
  if (n == error_file_not_found) {
    for (std::string_view text : file_not_found_texts) {
      print_text(text);
      end_line();
    }
    end_by_error(n);
  }
  print_text(unexpected_error_text);
  print_number(n);
  end_line();
  end_by_error(n);
}

}  // namespace vornex
