#include "driver/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "driver/main_flow.h"

namespace vornex {

namespace {

constexpr std::string_view usage_line = "Usage: vornex [-h | --help | -V | --version]\n";

constexpr std::string_view help_text =
    "Composes test papers from a question bank. The screen is cleared and the\n"
    "program asks, one after the other:\n"
    "  Test Questions file name :   the bank, a plain-text file; a blank line\n"
    "                               closes a question\n"
    "  No. of questions per test?   how many questions each paper gets\n"
    "  No. of tests?                how many papers to make\n"
    "  Output File Name:            the file the papers are added to, at its end\n"
    "Each paper is made of distinct questions drawn at random.\n"
    "\n"
    "Keys: Enter ends an answer; Backspace or Left removes the last character;\n"
    "Esc removes everything typed; Ctrl+C ends the program at once.\n"
    "\n"
    "Work files: KOVLAB1.DAT and KOVLAB1.IDX in the current folder, deleted at a\n"
    "normal end, left behind by an error or a break. One run per folder.\n"
    "\n"
    "Batch use: when standard output is not a terminal, the answers come from\n"
    "standard input, one a line, and the final screen goes to standard output:\n"
    "  printf 'bank.txt\\n5\\n2\\npapers.txt\\n' | vornex > screen.txt\n"
    "\n"
    "Exit status: 0 a normal end; 2 a wrong command line; 130 the break key, a\n"
    "signal, or input ended at a prompt; 74 standard output could not be written;\n"
    "1 no memory at start; any other: the error number shown on the screen\n"
    "(53 a file not found, 61 a full disk, ...).\n"
    "\n"
    "  -h, --help     show this text and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "The manual page vornex(1) tells more.\n";

enum class Request { run, help, version, wrong };

struct Reading {
  Request request = Request::run;
  const char* offending = nullptr;  // the first argument that is not understood
  bool offending_is_option = false;
};

Reading read_arguments(int argc, char** argv) {
  Reading reading;
  bool help = false;
  bool version = false;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!options_ended && arg == "--") {
      options_ended = true;
    } else if (!options_ended && (arg == "-h" || arg == "--help")) {
      help = true;
    } else if (!options_ended && (arg == "-V" || arg == "--version")) {
      version = true;
    } else {
      reading.request = Request::wrong;
      reading.offending = argv[i];
      reading.offending_is_option = !options_ended && arg.size() > 1 && arg[0] == '-';
      return reading;
    }
  }
  if (help) {
    reading.request = Request::help;
  } else if (version) {
    reading.request = Request::version;
  }
  return reading;
}

int usage_error(const Reading& reading) {
  if (reading.offending_is_option) {
    std::fprintf(stderr, "vornex: unknown option '%s'\n", reading.offending);
  } else {
    std::fprintf(stderr, "vornex: takes no arguments: '%s'\n", reading.offending);
  }
  std::fwrite(usage_line.data(), 1, usage_line.size(), stderr);
  std::fputs("Try 'vornex --help' for more information.\n", stderr);
  return usage_exit_status;
}

// Writes `text` to standard output; a text that cannot be written all is an error of
// its own, said on standard error.
int answer(std::string_view text) {
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (written && std::fflush(stdout) == 0) return 0;
  const int err = errno;
  std::fprintf(stderr, "vornex: cannot write to standard output: %s\n",
               err != 0 ? std::strerror(err) : "write failed");
  return output_failed_exit_status;
}

}  // namespace

int answer_command_line(int argc, char** argv) {
  const Reading reading = read_arguments(argc, argv);
  switch (reading.request) {
    case Request::run:
      return -1;
    case Request::wrong:
      return usage_error(reading);
    case Request::help: {
      std::string text(usage_line);
      text += '\n';
      text += help_text;
      return answer(text);
    }
    case Request::version: {
      std::string text(banner_text);
      text += '\n';
      return answer(text);
    }
  }
  return -1;
}

}  // namespace vornex
