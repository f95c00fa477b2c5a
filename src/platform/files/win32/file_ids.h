// A file's identity (platform/files/file_identity.h) from what Windows tells of it. The
// identity is asked of FileIdInfo first: the volume's 64-bit serial number and the file's
// 128-bit id (FILE_ID_128), which ReFS needs, since its 64-bit file indexes are not unique.
// Where the file system does not have that query at all (win32_query_unsupported of
// platform/files/win32/dos_codes.h: FAT volumes on older systems, some network shares and
// file system drivers), the older call's 32-bit serial number and 64-bit file index stand
// instead. Any other failure fails the identity: a file system answers the query for all
// its files or for none, so one file never gets two identities, one of each form. Pure: no
// Windows header, built and tested on every platform.
#pragma once

#include <array>
#include <cstdint>

#include "platform/files/file_identity.h"

namespace vornex {

// The identity FileIdInfo gives: `volume_serial`, and `file_id`, the bytes of FILE_ID_128,
// whose least significant byte comes first (NTFS puts its 64-bit file reference in the
// first eight and zeros in the rest).
FileIdentity identity_of_file_id(uint64_t volume_serial, const std::array<uint8_t, 16>& file_id);

// The identity GetFileInformationByHandle gives: the 32-bit `volume_serial` and the file
// index in its two halves.
FileIdentity identity_of_file_index(uint32_t volume_serial, uint32_t index_high,
                                    uint32_t index_low);

}  // namespace vornex
