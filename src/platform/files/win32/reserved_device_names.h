// Windows' own device names, which it takes for devices in every folder: CON, PRN, AUX,
// NUL, COM1 to COM9, LPT1 to LPT9 and their superscript forms (COM¹, LPT³), also with an
// extension ("NUL.txt", "con.log"), in any letter case and with trailing blanks. On Linux
// these are ordinary names; on Windows the file layer refuses them as the devices they
// are, so that no run writes its papers into a device or reads a bank from one: the bank
// and the output are refused with error 54, as a character device is. Pure: no Windows
// header, built and tested on every platform.
//
// The program's own device names ("NULL:", "KYBD:", "COM1:", ...) are looked for before
// these, and keep their meaning.
#pragma once

#include <string_view>

namespace vornex {

// Whether Windows would open `name` (UTF-8, "/" or "\" between folders) as a device: its
// last part is one of Windows' device names, or it lies in Windows' device namespace
// ("\\.\COM1", "\\.\pipe\x"). A device name only counts as the last part: "CON\x" is a
// path through a folder, not a device.
bool names_windows_device(std::string_view name);

}  // namespace vornex
