// Deletion of the work files. Part of the file service (services/files.h).
#pragma once

#include <string_view>

namespace vornex {

// The work files go by their exact names in the current folder, never by a match
// regardless of case. delete_work_file deletes the run's own file (open_records made it),
// only while the name still names it: 70 when another file is there, 53 when there is no
// such file. delete_work_file_if_present deletes the run's own file as delete_work_file
// does, or else what an earlier run left: an ordinary file or a link itself; 70 for a live
// run's file or anything else under the name; a missing file is no error there.
void delete_work_file(std::string_view name);
void delete_work_file_if_present(std::string_view name);

}  // namespace vornex
