#include "driver/command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "driver/out_of_memory.h"
#include "indexing/bank_check.h"
#include "papers/given_answers.h"
#include "papers/paper_clock.h"
#include "papers/paper_writer.h"
#include "platform/files/run_locks.h"
#include "platform/process/standard_handles.h"
#include "platform/process/text_output.h"

namespace vornex {

namespace {

constexpr std::string_view usage_line = "Usage: vornex [OPTION]...\n";

constexpr std::string_view help_text =
    "Composes test papers from a question bank. The screen is cleared and the\n"
    "program asks, one after the other:\n"
    "  Test Questions file name :   the bank, a plain-text file; a blank line\n"
    "                               (empty or spaces only; a tab is text) closes\n"
    "                               a question\n"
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
    "Numbers are read leniently (12 apples is 12); a refused answer is asked\n"
    "again in its place, and the cells of a longer refused answer stay on the row.\n"
    "A negative number of questions is taken: the papers are headers alone. A\n"
    "number above 32767 or below -32768 is asked again, but the run then ends\n"
    "with error 6 when the first paper starts.\n"
    "\n"
    "Batch use: when standard output is not a terminal, the answers come from\n"
    "standard input, one a line (the last one needs no line end), and the final\n"
    "screen goes to standard output:\n"
    "  printf 'bank.txt\\n5\\n2\\npapers.txt\\n' | vornex > screen.txt\n"
    "With the keys at a terminal and standard output elsewhere, the screen is\n"
    "drawn on standard error. An answer given as an option is taken at its\n"
    "prompt as if typed there; one its prompt refuses ends the run with 65:\n"
    "  vornex -b bank.txt -q 5 -n 2 -o papers.txt < /dev/null > screen.txt\n"
    "Started in the background (vornex &), it waits stopped until fg.\n"
    "A second run in a folder, or on an output file, another run is using ends\n"
    "with 70, or with --wait waits for it; to serialise runs with flock(1), lock\n"
    "a file (flock .lock vornex), not the folder, which the program locks itself.\n"
    "It needs an ANSI (xterm-compatible) terminal; TERM is not read.\n"
    "\n"
    "--check FILE reads the bank as a run would and writes one finding a line,\n"
    "FILE:LINE: message, then a summary; it exits 0 with no finding, 1 with\n"
    "findings, and with the run's error number where a run would fail.\n"
    "\n"
    "Exit status: 0 a normal end; 1 no memory at start; 2 a wrong command line;\n"
    "7 no memory during the run; 65 a given answer refused; 74 standard output\n"
    "could not be written; 130 the break key, SIGTERM, SIGHUP, SIGQUIT, SIGXCPU,\n"
    "or input ended before an answer (a signal ignored at the start, as under nohup,\n"
    "stays ignored, but SIGTERM); any other: the error number shown on the screen\n"
    "(53 a file not found, 61 a full disk, 70 a folder or file in use, ...).\n"
    "A failed run also says why in one line on standard error, unless the screen is\n"
    "drawn there.\n"
    "\n";

// The GNU form: the program's name and version (the project's, given by the build), the
// copyright line, then the licence and its disclaimer as the LICENSE file grants them.
constexpr std::string_view version_text =
    "vornex " VORNEX_VERSION_TEXT
    "\n"
    "Copyright (C) 2026 The Vornex developers.\n"
    "License: MIT (Expat) <https://opensource.org/license/mit>\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

constexpr std::string_view help_end = "\nThe manual page vornex(1) tells more.\n";

// What the command line asks for.
struct CommandLine {
  bool help = false;
  bool version = false;
  std::optional<std::string> check;  // the bank to check instead of a run
  bool wait = false;                 // wait for another run's locks instead of error 70
  bool page_break = false;           // a form feed before each paper but the file's first
  std::optional<std::string> seed;   // the tick count to hold the papers' clock at
  GivenAnswers answers;
};

// The longest answer a prompt holds.
constexpr std::size_t longest_answer = 255;

// Takes an option's value into the command line. Gives why the value can never be taken,
// or nothing when it is taken.
using TakeValue = std::string (*)(CommandLine&, std::string_view value);

// One option of the command line: everything about it is its row in `options`.
struct Option {
  std::string_view name;        // the long form, after "--"
  char letter;                  // the short form, after "-"; 0 for none
  std::string_view value_name;  // the value's name in the help; empty for a flag
  std::string_view help;
  TakeValue take;           // for an option with a value
  bool CommandLine::*flag;  // for a flag
};

// A file name as a prompt would take it: not blank, and no longer than a prompt holds.
std::string name_refusal(std::string_view value) {
  if (value.find_first_not_of(' ') == std::string_view::npos) return "a blank name";
  if (value.size() > longest_answer) return "longer than 255 characters";
  return {};
}

// A number a prompt may take whatever the bank: a whole number from 1 to 32767, in
// decimal digits.
std::string number_refusal(std::string_view value) {
  const std::string_view refusal = "not a whole number from 1 to 32767";
  if (value.empty() || value.size() > 16 ||
      value.find_first_not_of("0123456789") != std::string_view::npos)
    return std::string(refusal);
  const long n = std::stol(std::string(value));
  if (n < 1 || n > 32767) return std::string(refusal);
  return {};
}

constexpr Option options[] = {
    {"bank", 'b', "FILE", "answer the bank's file name with FILE",
     [](CommandLine& c, std::string_view v) {
       c.answers.bank_name = std::string(v);
       return name_refusal(v);
     },
     nullptr},
    {"questions", 'q', "N", "answer the questions per paper with N (1 to 32767)",
     [](CommandLine& c, std::string_view v) {
       c.answers.questions_per_test = std::string(v);
       return number_refusal(v);
     },
     nullptr},
    {"papers", 'n', "N", "answer the number of papers with N (1 to 32767)",
     [](CommandLine& c, std::string_view v) {
       c.answers.test_count = std::string(v);
       return number_refusal(v);
     },
     nullptr},
    {"output", 'o', "FILE", "answer the output file's name with FILE",
     [](CommandLine& c, std::string_view v) {
       c.answers.output_name = std::string(v);
       return name_refusal(v);
     },
     nullptr},
    {"check", 0, "FILE", "check the bank FILE as a run would read it, and exit",
     [](CommandLine& c, std::string_view v) {
       c.check = std::string(v);
       return std::string();
     },
     nullptr},
    {"wait", 'w', "", "wait for another run in the folder or on the output file", nullptr,
     &CommandLine::wait},
    {"page-break", 'p', "", "start each paper on a new page (a form feed before it)", nullptr,
     &CommandLine::page_break},
    {"seed", 0, "N", "draw the papers as at clock tick N (0 to 1573039)",
     [](CommandLine& c, std::string_view v) {
       c.seed = std::string(v);
       return std::string();
     },
     nullptr},
    {"help", 'h', "", "show this text and exit", nullptr, &CommandLine::help},
    {"version", 'V', "", "show the version and exit", nullptr, &CommandLine::version},
};

// The options' part of the help: one line each, made from the table.
std::string options_help() {
  std::string text;
  for (const Option& o : options) {
    std::string left = "  ";
    left += o.letter != 0 ? std::string{'-', o.letter, ',', ' '} : std::string(4, ' ');
    left += "--";
    left += o.name;
    if (!o.value_name.empty()) {
      left += ' ';
      left += o.value_name;
    }
    left.resize(std::max<std::size_t>(left.size() + 2, 24), ' ');
    text += left;
    text += o.help;
    text += '\n';
  }
  return text;
}

// The result of reading the arguments: a usage error, a refused value, or a command line.
struct Reading {
  CommandLine line;
  std::string usage_error;  // not empty: the command line is wrong (status 2)
  std::string refusal;      // not empty: a given answer can never be taken (status 65)
};

// A tick count of the day: decimal digits only, 0 to last_tick_of_day.
std::optional<uint32_t> read_seed(std::string_view text) {
  if (text.empty() || text.size() > 7) return std::nullopt;
  uint32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  if (value > last_tick_of_day) return std::nullopt;
  return value;
}

const Option* find_long(std::string_view name) {
  for (const Option& o : options) {
    if (o.name == name) return &o;
  }
  return nullptr;
}

const Option* find_short(char letter) {
  for (const Option& o : options) {
    if (o.letter != 0 && o.letter == letter) return &o;
  }
  return nullptr;
}

std::string quoted(std::string_view text) {
  std::string q = "'";
  q += text;
  q += '\'';
  return q;
}

Reading read_arguments(int argc, char** argv) {
  Reading reading;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool is_option = !options_ended && arg.size() > 1 && arg[0] == '-';
    if (!options_ended && arg == "--") {
      options_ended = true;
      continue;
    }
    if (!is_option) {
      reading.usage_error = "takes no arguments: " + quoted(arg);
      return reading;
    }
    const Option* option = nullptr;
    std::string_view value;
    bool has_value = false;  // the value is in the same argument
    if (arg.starts_with("--")) {
      const std::string_view body = arg.substr(2);
      const auto equals = body.find('=');
      option = find_long(body.substr(0, equals));
      if (option != nullptr && equals != std::string_view::npos) {
        value = body.substr(equals + 1);
        has_value = true;
      }
    } else {
      option = find_short(arg[1]);
      if (option != nullptr && arg.size() > 2) {
        value = arg.substr(2);
        has_value = true;
      }
    }
    if (option == nullptr || (has_value && option->take == nullptr)) {
      reading.usage_error = "unknown option " + quoted(arg);
      return reading;
    }
    if (option->take == nullptr) {
      reading.line.*(option->flag) = true;
      continue;
    }
    if (!has_value) {
      if (i + 1 >= argc) {
        reading.usage_error = "option " + quoted(arg) + " needs a value";
        return reading;
      }
      value = argv[++i];
    }
    const std::string refusal = option->take(reading.line, value);
    // The first refused value is the one told; the rest of the line is still read, so a
    // wrong command line is told as such.
    if (!refusal.empty() && reading.refusal.empty()) {
      reading.refusal =
          "--" + std::string(option->name) + " " + std::string(value) + ": " + refusal;
    }
  }
  return reading;
}

void say(std::string_view text) {
  write_all(standard_error, text);
}

int usage_error(const Reading& reading) {
  say("vornex: " + reading.usage_error + "\n");
  say(usage_line);
  say("Try 'vornex --help' for more information.\n");
  return usage_exit_status;
}

// Writes `text` to standard output; a text that cannot be written all is an error of
// its own, said on standard error.
int answer(std::string_view text) {
  if (write_all(standard_output, text)) return 0;
  const int err = errno;
  say("vornex: cannot write to standard output: " +
      std::string(err != 0 ? std::strerror(err) : "write failed") + "\n");
  return output_failed_exit_status;
}

}  // namespace

int answer_command_line(int argc, char** argv) {
  const Reading reading = read_arguments(argc, argv);
  if (!reading.usage_error.empty()) return usage_error(reading);
  const CommandLine& line = reading.line;
  // A seed that is no tick count of the day is a wrong command line, not an answer.
  const std::optional<uint32_t> seed = line.seed ? read_seed(*line.seed) : std::nullopt;
  if (line.seed && !seed) {
    return usage_error(Reading{{},
                               "--seed needs a tick count from 0 to " +
                                   std::to_string(last_tick_of_day) + ", not " + quoted(*line.seed),
                               {}});
  }
  if (line.help) {
    std::string text(usage_line);
    text += '\n';
    text += help_text;
    text += options_help();
    text += help_end;
    return answer(text);
  }
  if (line.version) return answer(version_text);
  const GivenAnswers& answers = line.answers;
  if (line.check) {
    if (answers.bank_name || answers.questions_per_test || answers.test_count ||
        answers.output_name) {
      return usage_error(Reading{{}, "--check takes no answers", {}});
    }
    note_program_started();
    return check_bank(*line.check);
  }
  if (!reading.refusal.empty()) {
    say("vornex: " + reading.refusal + "\n");
    return refused_answer_exit_status;
  }
  given_answers() = line.answers;
  wait_for_locks(line.wait);
  if (line.seed) hold_paper_clock(*seed);
  start_papers_on_new_pages(line.page_break);
  return -1;
}

}  // namespace vornex
