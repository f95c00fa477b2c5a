// (Windows tests) A fresh folder under the system's temporary folder, made the current one
// for the life of the object and removed with everything in it afterwards; names in it as
// the program's UTF-8 text; a file's bytes as they are on the disk.
#pragma once

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace vornex {

class WindowsTempFolder {
 public:
  WindowsTempFolder() : before_(std::filesystem::current_path()) {
    static std::atomic<unsigned> made{0};
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (;;) {
      dir_ = base / ("vornex-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                     std::to_string(made++));
      if (std::filesystem::create_directory(dir_)) break;
    }
    std::filesystem::current_path(dir_);
  }
  ~WindowsTempFolder() {
    std::error_code ignored;
    std::filesystem::current_path(before_, ignored);
    std::filesystem::remove_all(dir_, ignored);
  }
  WindowsTempFolder(const WindowsTempFolder&) = delete;
  WindowsTempFolder& operator=(const WindowsTempFolder&) = delete;

  const std::filesystem::path& path() const { return dir_; }
  // The full name of `own` in the folder, as the program's UTF-8 text.
  std::string name_of(std::string_view own) const {
    const std::u8string text =
        (dir_ / std::filesystem::path(std::u8string(own.begin(), own.end()))).u8string();
    return std::string(text.begin(), text.end());
  }

 private:
  std::filesystem::path dir_;
  std::filesystem::path before_;
};

// The bytes of the file `path` holds, read in binary.
inline std::string bytes_on_disk(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names of the entries of the folder `path`, sorted.
inline std::vector<std::string> file_names_in_folder(const std::filesystem::path& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    const std::u8string own = entry.path().filename().u8string();
    names.emplace_back(own.begin(), own.end());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Writes `bytes` as the whole of the file `path`, in binary.
inline void put_bytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace vornex
