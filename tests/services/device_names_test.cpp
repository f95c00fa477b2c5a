// Which device a file name names: its first five characters, in any letter case.
#include "services/device_names.h"

#include <gtest/gtest.h>

#include <string_view>

namespace vornex {
namespace {

struct DeviceNameCase {
  std::string_view name;
  std::string_view device;  // what device_name_of gives; empty: no device
};

TEST(DeviceNames, TheFirstFiveCharactersNameTheDeviceInAnyCase) {
  const DeviceNameCase cases[] = {
      {"NULL:", "NULL:"},
      {"null:", "NULL:"},
      {"KYBD:", "KYBD:"},
      {"kYbD:", "KYBD:"},
      {"SCRN:", "SCRN:"},
      {"Scrn:", "SCRN:"},
      {"CONS:", "CONS:"},
      {"cons:", "CONS:"},
      {"LPT1:", "LPT1:"},
      {"lpt1:", "LPT1:"},
      {"LPT2:", "LPT2:"},
      {"LpT2:", "LPT2:"},
      {"LPT3:", "LPT3:"},
      {"lpt3:", "LPT3:"},
      {"COM1:", "COM1:"},
      {"com1:", "COM1:"},
      {"COM2:", "COM2:"},
      {"cOm2:", "COM2:"},
      {"COM3:", "COM3:"},
      {"com3:", "COM3:"},
      {"COM4:", "COM4:"},
      {"Com4:", "COM4:"},
      // Whatever follows the colon does not matter.
      {"NULL:bank.txt", "NULL:"},
      {"com1:/x", "COM1:"},
      // No device: other names, short names and names without the colon in fifth place.
      {"NUL:", ""},
      {"CON:", ""},
      {"LPT4:", ""},
      {"COM5:", ""},
      {"COM0:", ""},
      {"KYBD", ""},
      {"KYBD;", ""},
      {" KYBD:", ""},
      {"", ""},
      {"bank.txt", ""},
      {"sub/NULL:", ""},
  };
  for (const DeviceNameCase& c : cases) EXPECT_EQ(device_name_of(c.name), c.device) << c.name;
}

}  // namespace
}  // namespace vornex
