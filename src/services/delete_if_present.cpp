// Placeholder until the file services provide it.
#include "services/files.h"

namespace vornex {
void delete_file_if_present(std::string_view) {}
}  // namespace vornex
