// Windows' own device names, which the file layer refuses as devices on Windows.
#include "platform/files/win32/reserved_device_names.h"

#include <gtest/gtest.h>

#include <string>

namespace vornex {
namespace {

struct DeviceCase {
  const char* label;
  std::string name;
  bool device;
};

const DeviceCase device_cases[] = {
    {"Con", "CON", true},
    {"Prn", "PRN", true},
    {"Aux", "AUX", true},
    {"Nul", "NUL", true},
    {"Com1", "COM1", true},
    {"Com9", "COM9", true},
    {"Lpt1", "LPT1", true},
    {"Lpt9", "LPT9", true},
    {"ConsoleInput", "CONIN$", true},
    {"ConsoleOutput", "conout$", true},
    {"AnyCase", "nUl", true},
    {"WithAnExtension", "NUL.txt", true},
    {"WithTwoExtensions", "nul.tar.gz", true},
    {"LowerCaseWithAnExtension", "con.log", true},
    {"TrailingBlanks", "NUL  ", true},
    {"TrailingPeriods", "PRN..", true},
    {"BlanksBeforeTheExtension", "AUX .txt", true},
    {"WithAColon", "NUL:", true},
    {"WithAColonAndMore", "com5:9600", true},
    {"InAFolder", "papers/NUL", true},
    {"InAWindowsFolder", "C:\\Users\\teacher\\lpt2.txt", true},
    {"AfterADrive", "C:con", true},
    {"OnAShare", "\\\\school\\staff\\CON", true},
    {"BehindTheLongPrefix", "\\\\?\\C:\\x\\aux.c", true},
    {"SuperscriptOne", "COM\xC2\xB9", true},
    {"SuperscriptTwo", "lpt\xC2\xB2.txt", true},
    {"SuperscriptThree", "LPT\xC2\xB3", true},
    {"DeviceNamespace", "\\\\.\\COM10", true},
    {"DeviceNamespacePipe", "//./pipe/papers", true},

    {"PortZero", "COM0", false},
    {"PortTen", "COM10", false},
    {"SuperscriptFour", "COM\xE2\x81\xB4", false},
    {"OtherSuperscriptByte", "COM\xC2\xBA", false},
    {"PortWithoutNumber", "LPT", false},
    {"Longer", "NULL", false},
    {"ProgramsOwnDeviceNameIsNotWindows", "KYBD:", false},
    {"Prefixed", "xNUL", false},
    {"LeadingBlank", " NUL", false},
    {"DeviceNameAsExtension", "papers.nul", false},
    {"DeviceNameAsAFolder", "CON/papers.txt", false},
    {"FolderOnly", "papers/", false},
    {"DriveOnly", "C:", false},
    {"Empty", "", false},
    {"OrdinaryName", "bank.txt", false},
    {"OneSeparatorBeforeTheDot", "\\.\\COM1x", false},
};

class WindowsDevices : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(WindowsDevices, AreTheNamesWindowsOpensAsDevices) {
  const DeviceCase& c = GetParam();
  EXPECT_EQ(names_windows_device(c.name), c.device) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Names, WindowsDevices, ::testing::ValuesIn(device_cases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace vornex
