// Fresh directories under /tmp for tests that work on real files, and whole-file
// reads and writes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vornex {

// Creates a new, empty directory under /tmp and returns its path.
std::filesystem::path make_temp_dir();
// Removes `path` and everything under it; a missing path is no error.
void remove_temp_dir(const std::filesystem::path& path);

// Replaces the file's contents with `bytes`, creating it if needed.
void write_file_bytes(const std::filesystem::path& path, std::string_view bytes);
// The file's whole contents; throws if it cannot be read.
std::string read_file_bytes(const std::filesystem::path& path);
bool file_exists(const std::filesystem::path& path);
// The names of every entry of the directory `dir`, sorted.
std::vector<std::string> file_names_in(const std::filesystem::path& dir);

// A fresh temporary directory made the current one for the life of the object (the
// program keeps its work files in the current directory).
class CurrentTempDir {
 public:
  CurrentTempDir() : dir_(make_temp_dir()), before_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir_);
  }
  ~CurrentTempDir() {
    std::filesystem::current_path(before_);
    remove_temp_dir(dir_);
  }
  CurrentTempDir(const CurrentTempDir&) = delete;
  CurrentTempDir& operator=(const CurrentTempDir&) = delete;
  const std::filesystem::path& path() const { return dir_; }

 private:
  std::filesystem::path dir_;
  std::filesystem::path before_;
};

}  // namespace vornex
