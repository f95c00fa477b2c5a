// The file service's tests: a fresh temporary folder with the error state reset, and the
// error number a call raises.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vornex {

// The error number that `call` raises; 0 when it raises none.
int16_t raised_by(const std::function<void()>& call);

std::vector<uint8_t> bytes_of(std::string_view text);
std::string text_of(const std::vector<uint8_t>& bytes);

// A file as the disk holds it once the gathered writes of closed files are out.
std::string written_bytes(const std::string& name);

// Makes `name` a records file of the run's own holding `bytes`, as if this run had
// created and written it: records files are only ever the run's own work files.
void write_own_file(const std::string& name, std::string_view bytes);

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string path(const std::string& name) const { return (dir / name).string(); }

  std::filesystem::path dir;
};

}  // namespace vornex
