#include "services/file_deletion.h"

#include "platform/files/dos_files.h"
#include "services/file_table.h"

namespace vornex {

void delete_work_file(std::string_view name) {
  const bool deleted =
      dos_is_own(name) ? dos_delete_own(name) : dos_delete(name, DosNameMatch::exact);
  if (!deleted) raise_dos_error(name);
}

void delete_work_file_if_present(std::string_view name) {
  const bool deleted = dos_is_own(name) ? dos_delete_own(name) : dos_delete_left_over(name);
  if (!deleted && dos_last_error() != dos_file_not_found) {
    raise_dos_error(name);
  }
}

}  // namespace vornex
