// The device names that a file name may start with ("NULL:", "KYBD:", "COM1:", ...), for
// the file services.
#pragma once

#include <string_view>

namespace vornex {

// The device that a name's first five characters name, upper-cased; empty if none.
std::string_view device_name_of(std::string_view name);

}  // namespace vornex
