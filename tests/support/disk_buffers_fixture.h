// The fixture of the disk buffers' tests: a temporary folder, the buffers released after
// each test, and writes at an offset through a DOS-style handle.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/files/dos_files.h"
#include "support/file_service_fixture.h"
#include "support/temp_dir.h"

namespace vornex {

class DiskBuffersTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = make_temp_dir(); }
  void TearDown() override {
    dos_release_buffers();
    remove_temp_dir(dir_);
  }
  std::string path(const char* name) const { return (dir_ / name).string(); }

  // Writes `text` at `offset` through `handle`.
  void put(int handle, int64_t offset, std::string_view text) {
    ASSERT_EQ(dos_seek(handle, offset), offset);
    ASSERT_EQ(dos_write(handle, bytes_of(text)), static_cast<int64_t>(text.size()));
  }

  std::filesystem::path dir_;
};

}  // namespace vornex
