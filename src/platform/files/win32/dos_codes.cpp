#include "platform/files/win32/dos_codes.h"

#include "platform/files/dos_errors.h"

namespace vornex {

namespace {

// DOS codes the POSIX side has no use for.
constexpr int dos_drive_not_ready = 21;
constexpr int dos_not_supported = 50;
// The last of DOS's extended codes, which Win32 kept.
constexpr std::uint32_t last_dos_code = 88;

// Win32 error codes (winerror.h), by value: this file is built where there is no Windows
// header too.
constexpr std::uint32_t error_success = 0;
constexpr std::uint32_t error_invalid_function = 1;
constexpr std::uint32_t error_outofmemory = 14;
constexpr std::uint32_t error_not_supported = 50;
constexpr std::uint32_t error_invalid_parameter = 87;
constexpr std::uint32_t error_broken_pipe = 109;
constexpr std::uint32_t error_buffer_overflow = 111;  // "the file name is too long"
constexpr std::uint32_t error_disk_full = 112;
constexpr std::uint32_t error_call_not_implemented = 120;
constexpr std::uint32_t error_invalid_name = 123;
constexpr std::uint32_t error_invalid_level = 124;
constexpr std::uint32_t error_not_locked = 158;
constexpr std::uint32_t error_bad_pathname = 161;
constexpr std::uint32_t error_lock_failed = 167;
constexpr std::uint32_t error_already_exists = 183;
constexpr std::uint32_t error_filename_exced_range = 206;
constexpr std::uint32_t error_file_too_large = 223;
constexpr std::uint32_t error_virus_infected = 225;
constexpr std::uint32_t error_virus_deleted = 226;
constexpr std::uint32_t error_pipe_busy = 231;
constexpr std::uint32_t error_no_data = 232;
constexpr std::uint32_t error_pipe_not_connected = 233;
constexpr std::uint32_t error_directory = 267;
constexpr std::uint32_t error_delete_pending = 303;
constexpr std::uint32_t error_directory_not_supported = 336;
constexpr std::uint32_t error_elevation_required = 740;
constexpr std::uint32_t error_operation_aborted = 995;
constexpr std::uint32_t error_file_invalid = 1006;
constexpr std::uint32_t error_media_changed = 1110;
constexpr std::uint32_t error_no_media_in_drive = 1112;
constexpr std::uint32_t error_io_device = 1117;
constexpr std::uint32_t error_possible_deadlock = 1131;
constexpr std::uint32_t error_device_not_connected = 1167;
constexpr std::uint32_t error_user_mapped_file = 1224;
constexpr std::uint32_t error_disk_quota_exceeded = 1295;
constexpr std::uint32_t error_privilege_not_held = 1314;
constexpr std::uint32_t error_no_system_resources = 1450;
constexpr std::uint32_t error_commitment_limit = 1455;
constexpr std::uint32_t error_cant_access_file = 1920;
constexpr std::uint32_t error_cant_resolve_filename = 1921;
constexpr std::uint32_t error_file_read_only = 6009;

}  // namespace

int dos_code_of_win32_error(std::uint32_t win32_code) {
  switch (win32_code) {
    case error_outofmemory:
    case error_no_system_resources:
    case error_commitment_limit:
      return dos_insufficient_memory;
    // What ENOSPC, EDQUOT and EFBIG are on POSIX.
    case error_disk_full:
    case error_disk_quota_exceeded:
    case error_file_too_large:
      return dos_disk_full;
    case error_already_exists:
      return dos_file_exists;
    // A name the file system cannot take as given, as ENAMETOOLONG, ENOTDIR and ELOOP are:
    // never "file not found", which would make an open for writing go on to create it.
    case error_invalid_name:
    case error_bad_pathname:
    case error_buffer_overflow:
    case error_filename_exced_range:
    case error_directory:
    case error_cant_resolve_filename:
      return dos_path_not_found;
    case error_call_not_implemented:  // Wine's answer to a block reservation
      return dos_not_supported;
    // Access the user lacks, a file the antivirus blocks, a folder where a file was meant,
    // and a file no longer what the handle found (ESTALE on POSIX).
    case error_privilege_not_held:
    case error_elevation_required:
    case error_file_read_only:
    case error_virus_infected:
    case error_virus_deleted:
    case error_directory_not_supported:
    case error_cant_access_file:
    case error_file_invalid:
      return dos_access_denied;
    // In use by another program: a name deleted while still open, a file mapped into
    // memory, a pipe whose every instance is taken (a FIFO that cannot be opened yet).
    case error_delete_pending:
    case error_user_mapped_file:
    case error_pipe_busy:
      return dos_sharing_violation;
    case error_lock_failed:
    case error_not_locked:
    case error_possible_deadlock:
      return dos_lock_violation;
    case error_media_changed:
    case error_no_media_in_drive:
    case error_device_not_connected:  // a USB stick pulled out
      return dos_drive_not_ready;
    // The reader of a pipe gone (EPIPE), a device's own failure (EIO), a cancelled call.
    case error_broken_pipe:
    case error_no_data:
    case error_pipe_not_connected:
    case error_io_device:
    case error_operation_aborted:
    case error_success:
      return dos_general_failure;
    default:
      return win32_code <= last_dos_code ? static_cast<int>(win32_code) : dos_general_failure;
  }
}

bool win32_query_unsupported(std::uint32_t win32_code) {
  switch (win32_code) {
    case error_invalid_function:
    case error_not_supported:
    case error_invalid_parameter:
    case error_call_not_implemented:
    case error_invalid_level:
      return true;
    default:
      return false;
  }
}

}  // namespace vornex
