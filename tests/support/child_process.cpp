#include "support/child_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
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

void end_with_the_test(pid_t test) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The test may have ended before the request was made.
  if (getppid() != test) _exit(125);
}

namespace {

// The session of process `pid`, from /proc (the field after the process group); -1 when
// it cannot be read.
pid_t session_of(pid_t pid) {
  const std::string stat = process_stat(pid);
  const std::size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos) return -1;
  // ") state ppid pgrp session"
  const char* p = stat.c_str() + name_end + 1;
  char* end = nullptr;
  for (int field = 0; field < 3; ++field) {
    while (*p == ' ') ++p;
    while (*p != ' ' && *p != '\0') ++p;
  }
  const long session = std::strtol(p, &end, 10);
  return end == p ? -1 : static_cast<pid_t>(session);
}

}  // namespace

std::string process_stat(pid_t pid) {
  // Not through a stream: a read of a process that has just gone fails (ESRCH), which a
  // file stream reports by throwing.
  const int fd = ::open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string stat;
  char block[512];
  ssize_t n;
  while ((n = ::read(fd, block, sizeof block)) > 0) stat.append(block, static_cast<std::size_t>(n));
  ::close(fd);
  return n < 0 ? std::string() : stat;
}

bool process_ended(pid_t pid) {
  for (int waited = 0; waited < 2000; waited += 10) {
    if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
    const std::string stat = process_stat(pid);
    const std::size_t name_end = stat.rfind(')');
    if (name_end != std::string::npos && stat.compare(name_end, 3, ") Z") == 0) return true;
    ::usleep(10'000);
  }
  return false;
}

void kill_session(pid_t leader) {
  if (leader <= 0) return;
  // The leader's process group at once, then whatever moved to another group of the session.
  kill(-leader, SIGKILL);
  DIR* processes = opendir("/proc");
  if (processes == nullptr) return;
  while (const dirent* entry = readdir(processes)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (*end != '\0' || pid <= 0) continue;
    if (session_of(static_cast<pid_t>(pid)) == leader) kill(static_cast<pid_t>(pid), SIGKILL);
  }
  closedir(processes);
}

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (std::string& t : texts) result.push_back(t.data());
  result.push_back(nullptr);
  return result;
}

}  // namespace vornex
