#include "support/file_service_fixture.h"

#include "services/errors.h"
#include "services/files.h"
#include "support/temp_dir.h"

namespace vornex {

int16_t raised_by(const std::function<void()>& call) {
  reset_error_state();
  try {
    call();
  } catch (const RaisedError& e) {
    return e.number;
  }
  return 0;
}

std::vector<uint8_t> bytes_of(std::string_view text) {
  return {text.begin(), text.end()};
}
std::string text_of(const std::vector<uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

std::string written_bytes(const std::string& name) {
  release_disk_buffers();
  return read_file_bytes(name);
}

void write_own_file(const std::string& name, std::string_view bytes) {
  constexpr int16_t maker = 99;
  open_records(maker, name, 1);
  close_file(maker);
  release_disk_buffers();
  write_file_bytes(name, std::string(bytes));
}

void FilesTest::SetUp() {
  reset_error_state();
  dir = make_temp_dir();
}

void FilesTest::TearDown() {
  close_all_files();
  remove_temp_dir(dir);
}

}  // namespace vornex
