// Windows' own device names as the bank, the output or a work file: refused as devices
// (54) before anything is opened, so no papers go to a printer or nowhere and no bank is
// read from the keyboard; the program's own device names keep their meaning.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "services/errors.h"
#include "services/files.h"
#include "services/line_reader.h"
#include "services/record_files.h"
#include "support/windows_temp_folder.h"

namespace vornex {
namespace {

// The error number that opening `name` the way `open` does raises; 0 when it opens.
int16_t error_opening(const std::function<void()>& open) {
  try {
    open();
  } catch (const RaisedError& e) {
    close_all_files();
    return e.number;
  }
  close_all_files();
  return 0;
}

struct DeviceCase {
  const char* label;
  const char* name;
  int16_t error;
};

const DeviceCase device_cases[] = {
    {"Nul", "NUL", 54},
    {"ConWithAnExtension", "con.log", 54},
    {"PrinterInAFolder", "sub\\lpt1.txt", 54},
    {"Com5WithColon", "COM5:", 54},
    // The program's own: COM1: as the bank is a serial port it cannot read.
    {"ProgramsOwnSerialPort", "COM1:", 244},
    // A folder of a device's name is only a folder that cannot be made.
    {"DeviceNameAsAFolder", "CON\\bank.txt", 76},
};

class WindowsDeviceNames : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(WindowsDeviceNames, AsTheBank) {
  WindowsTempFolder folder;
  std::filesystem::create_directory(folder.path() / "sub");
  const std::string name = GetParam().name;
  EXPECT_EQ(error_opening([&] { open_text_input(1, name, 128); }), GetParam().error);
}

TEST_P(WindowsDeviceNames, AsTheOutput) {
  WindowsTempFolder folder;
  std::filesystem::create_directory(folder.path() / "sub");
  const std::string name = GetParam().name;
  const int16_t error = error_opening([&] { open_append(3, name); });
  // The program's own COM1: refuses an output as a device, as every device of its own.
  EXPECT_EQ(error, GetParam().error == 244 ? 54 : GetParam().error);
  EXPECT_EQ(file_names_in_folder(folder.path()), std::vector<std::string>{"sub"});
}

INSTANTIATE_TEST_SUITE_P(Names, WindowsDeviceNames, ::testing::ValuesIn(device_cases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace vornex
