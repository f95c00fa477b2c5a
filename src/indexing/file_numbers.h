// The file numbers under which the run opens its files. The indexer has the bank and both
// work files open; the paper writer has both work files and the output file open.
#pragma once

#include <cstdint>

namespace vornex {

// The work data file while the bank is indexed.
inline constexpr int16_t indexer_data_file_number = 1;
// The work index file while the bank is indexed.
inline constexpr int16_t indexer_index_file_number = 3;
// The work index while the questions are counted and the papers written.
inline constexpr int16_t work_index_file_number = 1;
// The question bank, open while it is indexed.
inline constexpr int16_t bank_file_number = 2;
// The work data file while the papers are written; the bank is closed by then.
inline constexpr int16_t work_data_file_number = 2;
// The output file the papers are appended to.
inline constexpr int16_t output_file_number = 3;

}  // namespace vornex
