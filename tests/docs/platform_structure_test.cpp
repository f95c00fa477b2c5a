// The platform layer's folder rules, read from the includes of every source of src/: the
// process base includes nothing else of the platform, the file calls never include the
// terminal, which reaches them only to set their hooks, only the file calls include the
// disk buffers, and the system's own headers
// (POSIX or Win32) are included only by the implementation files in a concept's posix/ or
// win32/ folder, whose private headers no other file includes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace vornex {
namespace {

namespace fs = std::filesystem;

struct Include {
  std::string file;  // relative to src/
  std::string name;  // what it includes, with its <> or ""
};

// Every #include of every .h and .cpp under src/.
std::vector<Include> includes_of_sources() {
  const fs::path src = fs::path(VORNEX_SOURCE_DIR) / "src";
  std::vector<Include> found;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(src)) {
    const std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
    const std::string file = entry.path().lexically_relative(src).generic_string();
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      const auto start = line.find_first_not_of(" \t");
      if (start == std::string::npos || line.compare(start, 8, "#include") != 0) continue;
      const auto open = line.find_first_of("<\"", start + 8);
      const auto close = open == std::string::npos ? open : line.find_first_of(">\"", open + 1);
      if (close != std::string::npos) found.push_back({file, line.substr(open, close - open + 1)});
    }
  }
  std::sort(found.begin(), found.end(), [](const Include& a, const Include& b) {
    return a.file != b.file ? a.file < b.file : a.name < b.name;
  });
  return found;
}

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Whether `file` is an implementation file of the system: in a posix/ or win32/ folder.
bool in_system_folder(std::string_view file) {
  return file.find("/posix/") != std::string_view::npos ||
         file.find("/win32/") != std::string_view::npos;
}

// Whether `name` is a header of the POSIX system or of Win32, not of C++.
bool is_system_header(std::string_view name) {
  static const std::vector<std::string_view> headers = {
      "<aio.h>",     "<dirent.h>",  "<dlfcn.h>",    "<fcntl.h>",   "<fnmatch.h>",   "<glob.h>",
      "<grp.h>",     "<iconv.h>",   "<langinfo.h>", "<libgen.h>",  "<netdb.h>",     "<poll.h>",
      "<pthread.h>", "<pty.h>",     "<pwd.h>",      "<sched.h>",   "<semaphore.h>", "<signal.h>",
      "<spawn.h>",   "<strings.h>", "<syslog.h>",   "<termios.h>", "<time.h>",      "<unistd.h>",
      "<utime.h>",   "<wordexp.h>", "<windows.h>",  "<winbase.h>", "<io.h>",        "<conio.h>",
      "<process.h>", "<direct.h>",  "<winioctl.h>", "<fileapi.h>", "<handleapi.h>"};
  for (const std::string_view prefix : {"<sys/", "<linux/", "<asm/", "<netinet/", "<arpa/"}) {
    if (starts_with(name, prefix)) return true;
  }
  return std::find(headers.begin(), headers.end(), name) != headers.end();
}

struct FolderRule {
  const char* rule;
  bool (*applies_to)(std::string_view file);
  bool (*refused)(std::string_view name);
};

const FolderRule folder_rules[] = {
    {"the process base includes nothing else of the platform",
     [](std::string_view file) { return starts_with(file, "platform/process/"); },
     [](std::string_view name) {
       return starts_with(name, "\"platform/") && !starts_with(name, "\"platform/process/");
     }},
    {"the file calls never include the terminal",
     [](std::string_view file) { return starts_with(file, "platform/files/"); },
     [](std::string_view name) { return starts_with(name, "\"platform/terminal/"); }},
    {"the terminal reaches the file calls only to set their hooks",
     [](std::string_view file) { return starts_with(file, "platform/terminal/"); },
     [](std::string_view name) {
       return starts_with(name, "\"platform/files/") &&
              name != "\"platform/files/display_hooks.h\"";
     }},
    {"only the file calls include the disk buffers",
     [](std::string_view file) { return !starts_with(file, "platform/files/"); },
     [](std::string_view name) { return starts_with(name, "\"platform/files/buffers/"); }},
    {"only the system's implementation files include its headers",
     [](std::string_view file) { return !in_system_folder(file); }, is_system_header},
    {"a posix/ or win32/ folder's headers are its implementation files' own",
     [](std::string_view file) { return !in_system_folder(file); },
     [](std::string_view name) {
       return name.find("/posix/") != std::string_view::npos ||
              name.find("/win32/") != std::string_view::npos;
     }},
};

TEST(PlatformStructureTest, EveryIncludeKeepsTheFolderRules) {
  const std::vector<Include> includes = includes_of_sources();
  // The scan sees the tree: the display sets the file calls' hooks, and the POSIX side of
  // the file calls includes the system's headers.
  const auto has = [&](std::string_view file, std::string_view name) {
    return std::any_of(includes.begin(), includes.end(),
                       [&](const Include& i) { return i.file == file && i.name == name; });
  };
  ASSERT_TRUE(has("platform/terminal/terminal.cpp", "\"platform/files/display_hooks.h\""));
  ASSERT_TRUE(has("platform/files/posix/file_calls.cpp", "<unistd.h>"));

  for (const FolderRule& rule : folder_rules) {
    std::string broken;
    for (const Include& include : includes) {
      if (rule.applies_to(include.file) && rule.refused(include.name))
        broken += include.file + ": " + include.name + "\n";
    }
    EXPECT_EQ(broken, "") << rule.rule;
  }
}

}  // namespace
}  // namespace vornex
