// Placeholder until this unit is written.
#include "services/console.h"

#include <cstdlib>

namespace vornex {

std::string format_number(Real) { std::abort(); }
Real read_typed_number(std::string_view) { std::abort(); }

}  // namespace vornex
