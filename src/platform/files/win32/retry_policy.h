// The rule for a delete or an exclusive create that another program holds up on Windows:
// an antivirus scanning the file, the search indexer, a sync client (OneDrive) or a backup
// keeps a handle open for a moment, and the call fails as if the name were in use. Such a
// call is tried again for up to a second before its failure counts. Pure: a function of the
// failure and the time spent, built and tested on every platform.
#pragma once

#include <cstdint>
#include <optional>

namespace vornex {

// How long the file layer keeps trying, from the first failure.
inline constexpr int held_up_limit_ms = 1000;

// The wait before the next try of a delete or an exclusive create that failed with
// `win32_code`, `spent_ms` after its first failure (0 at the first); none when the failure
// stands. Held up are:
// - a sharing violation (32): another program has the file open without letting it be
//   deleted;
// - a deleted name still taken (ERROR_DELETE_PENDING, 303), until the last handle to it
//   closes;
// - access denied (5), which is how Windows reports a create or a delete of a name whose
//   deletion is still pending. A denial that lasts (a read-only file, a folder the user
//   cannot write) fails a second later, with the same error.
// A lock violation (33) is not: a delete or a create meets no byte-range lock, and the
// program's run locks, which another run holds for as long as it runs, are waited for only
// under --wait.
//
// The waits grow with the time spent, from one tick of Windows' clock (about 16 ms) to a
// quarter of a second, and the last try comes at the limit. The caller checks for a break
// before each wait.
std::optional<int> held_up_retry_wait(std::uint32_t win32_code, int spent_ms);

}  // namespace vornex
