// Usage: windows_console_modes REPORT [--memory-limit BYTES] PROGRAM [ARG...]
// Runs PROGRAM in this program's console and writes to the file REPORT the console's modes
// before the run and after it (the input and output modes, both code pages, the cursor's
// shape and visibility), and the first other modes seen while it ran, looked at every 5 ms. Exits
// with PROGRAM's exit status. With
// --memory-limit, PROGRAM runs in a job whose processes may commit no more than BYTES.
// Ctrl+C and Ctrl+Break are left to PROGRAM: this program only waits for it.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

BOOL WINAPI ignore_control_event(DWORD) {
  return TRUE;
}

// The console's own input and screen, whatever the standard handles were redirected to.
HANDLE console_handle(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

std::string modes_line() {
  static const HANDLE in = console_handle(L"CONIN$");
  static const HANDLE out = console_handle(L"CONOUT$");
  DWORD in_mode = 0;
  DWORD out_mode = 0;
  GetConsoleMode(in, &in_mode);
  GetConsoleMode(out, &out_mode);
  CONSOLE_CURSOR_INFO cursor{};
  GetConsoleCursorInfo(out, &cursor);
  char line[200];
  std::snprintf(line, sizeof line, "input %#lx output %#lx code pages %u/%u cursor %lu%s",
                static_cast<unsigned long>(in_mode), static_cast<unsigned long>(out_mode),
                GetConsoleCP(), GetConsoleOutputCP(), static_cast<unsigned long>(cursor.dwSize),
                cursor.bVisible ? " shown" : " hidden");
  return line;
}

// The command line after the first `skip` arguments, as this program was given it.
const wchar_t* command_after(int skip) {
  const wchar_t* p = GetCommandLineW();
  for (int i = 0; i < skip; ++i) {
    bool quoted = false;
    while (*p == L' ' || *p == L'\t') ++p;
    while (*p != L'\0' && (quoted || (*p != L' ' && *p != L'\t'))) {
      if (*p == L'"') quoted = !quoted;
      ++p;
    }
  }
  while (*p == L' ' || *p == L'\t') ++p;
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: windows_console_modes REPORT [--memory-limit BYTES] PROGRAM [ARG...]\n");
    return 2;
  }
  int skip = 2;
  SIZE_T memory_limit = 0;
  if (std::string(argv[2]) == "--memory-limit" && argc >= 5) {
    memory_limit = static_cast<SIZE_T>(std::strtoull(argv[3], nullptr, 10));
    skip = 4;
  }
  SetConsoleCtrlHandler(ignore_control_event, TRUE);
  const std::string before = modes_line();

  std::wstring command = command_after(skip);
  STARTUPINFOW start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION child{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                      nullptr, &start, &child)) {
    std::fprintf(stderr, "console_modes: cannot start the program (%lu)\n",
                 static_cast<unsigned long>(GetLastError()));
    return 2;
  }
  if (memory_limit != 0) {
    const HANDLE job = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limit{};
    limit.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_PROCESS_MEMORY;
    limit.ProcessMemoryLimit = memory_limit;
    if (job == nullptr ||
        !SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limit, sizeof limit) ||
        !AssignProcessToJobObject(job, child.hProcess)) {
      std::fprintf(stderr, "console_modes: no memory limit (%lu)\n",
                   static_cast<unsigned long>(GetLastError()));
    }
  }
  ResumeThread(child.hThread);
  std::string during = "the same";
  while (WaitForSingleObject(child.hProcess, 5) == WAIT_TIMEOUT) {
    const std::string now = modes_line();
    if (during == "the same" && now != before) during = now;
  }
  DWORD status = 0;
  GetExitCodeProcess(child.hProcess, &status);

  const std::string after = modes_line();
  if (FILE* report = std::fopen(argv[1], "wb")) {
    std::fprintf(report, "before: %s\nduring: %s\nafter: %s\n", before.c_str(), during.c_str(),
                 after.c_str());
    std::fclose(report);
  }
  return static_cast<int>(status);
}
