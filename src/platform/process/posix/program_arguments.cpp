#include "platform/process/program_arguments.h"

namespace vornex {

// The bytes the program was started with are already the arguments' own.
void take_program_arguments(int& /*argc*/, char**& /*argv*/) {}

}  // namespace vornex
