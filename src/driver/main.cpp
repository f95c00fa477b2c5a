// vornex: composes test papers from a question bank. It takes no arguments; --help and
// --version answer without touching the screen, as Linux users expect.
#include <cstdio>
#include <cstring>

#include "driver/main_flow.h"

namespace {

constexpr const char* usage_text =
    "Usage: vornex\n"
    "Composes test papers from a question bank. The program asks for the bank file,\n"
    "the number of questions per paper, the number of papers and the output file,\n"
    "then appends the papers to that file. It takes no arguments.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(usage_text, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("%s\n", vornex::banner_text);
      return 0;
    }
  }
  return vornex::run_program();
}
