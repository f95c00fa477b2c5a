// The program's arguments as UTF-8, the form the program takes every name and text in. On
// POSIX they are the bytes it was started with. On Windows the command line is UTF-16, and
// the C run-time's argv carries it in the ANSI code page, which has no byte for most
// characters: a typed "café.txt" would come as a Latin-1 byte, which names no file, and a
// "łódź.txt" as "?", a wild card. So the arguments are taken from the UTF-16 command line.
#pragma once

namespace vornex {

// Replaces `argc` and `argv` by the UTF-8 arguments (unchanged on POSIX); what they point
// to lasts for the run. Throws std::bad_alloc when memory runs out.
void take_program_arguments(int& argc, char**& argv);

}  // namespace vornex
