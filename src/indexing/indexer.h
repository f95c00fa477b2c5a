// The question bank indexer: asks for the bank and copies its questions into the work files.
#pragma once

namespace vornex {

// Prompt on row 3, progress on row 4. Each question closed by a blank line (or by the
// end of the bank) adds its lines to the work data file and one index record.
void index_question_bank();

}  // namespace vornex
