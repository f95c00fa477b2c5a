#include "support/child_process.h"

#include <csignal>
#include <ctime>

extern char** environ;

namespace vornex {

namespace {

std::string name_of(const std::string& entry) {
  return entry.substr(0, entry.find('='));
}

}  // namespace

int monotonic_now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int>(t.tv_sec * 1000 + t.tv_nsec / 1'000'000);
}

std::vector<std::string> child_environment(const std::vector<std::string>& settings) {
  const auto set_later = [&](const std::string& name, std::size_t after) {
    for (std::size_t j = after; j < settings.size(); ++j) {
      if (name_of(settings[j]) == name) return true;
    }
    return false;
  };
  std::vector<std::string> result;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = name_of(entry);
    if (name != "LINES" && name != "COLUMNS" && name != "NO_COLOR" && !set_later(name, 0))
      result.push_back(entry);
  }
  for (std::size_t i = 0; i < settings.size(); ++i) {
    if (!set_later(name_of(settings[i]), i + 1)) result.push_back(settings[i]);
  }
  if (VORNEX_EMULATED) {
    // A library to preload is built for the emulated machine: the emulator hands it to the
    // program, and the host programs on the way (sh, qemu itself) never try to load it.
    for (std::string& entry : result) {
      if (entry.starts_with("LD_PRELOAD=")) entry = "QEMU_SET_ENV=" + entry;
    }
  }
  return result;
}

void reset_signals_for_program() {
  for (int n = 1; n < NSIG; ++n) signal(n, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (std::string& t : texts) result.push_back(t.data());
  result.push_back(nullptr);
  return result;
}

}  // namespace vornex
