// Deletion by name: any files a name or pattern matches, or a work file by its exact name.
#include <string>

#include "platform/dos_files.h"
#include "services/error_numbers.h"
#include "services/errors.h"
#include "services/file_table.h"
#include "services/files.h"

namespace vornex {

namespace {

// Deletes what `name` matches; `missing_is_error` says whether matching nothing raises.
void delete_matching(std::string_view name, bool missing_is_error) {
  std::string pattern(name.substr(0, 256));
  if (pattern.empty()) raise_error(error_argument_out_of_range);
  if (pattern.back() == '/') pattern += '*';
  DosFind find;
  if (!dos_find_first(pattern, find)) {
    if (!missing_is_error && dos_last_error() == dos_file_not_found) return;
    raise_dos_error();
  }
  const std::string directory = pattern.substr(0, pattern.rfind('/') + 1);
  do {
    if (!dos_delete(directory + find.name)) raise_dos_error();
  } while (dos_find_next(find));
}

}  // namespace

void delete_file(std::string_view name) {
  delete_matching(name, true);
}

void delete_file_if_present(std::string_view name) {
  delete_matching(name, false);
}

void delete_work_file(std::string_view name) {
  const bool deleted =
      dos_is_own(name) ? dos_delete_own(name) : dos_delete(name, DosNameMatch::exact);
  if (!deleted) raise_dos_error();
}

void delete_work_file_if_present(std::string_view name) {
  const bool deleted = dos_is_own(name) ? dos_delete_own(name) : dos_delete_left_over(name);
  if (!deleted && dos_last_error() != dos_file_not_found) {
    raise_dos_error();
  }
}

}  // namespace vornex
