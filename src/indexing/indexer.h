// The question bank indexer: copies the questions of the bank into the work files.
#pragma once

#include <string_view>

namespace vornex {

// Indexes the bank `bank_name`, with the progress on row 4. Each question closed by a blank
// line (or by the end of the bank) adds its lines to the work data file and one index record.
void index_question_bank(std::string_view bank_name);

}  // namespace vornex
