// Writing test papers: a header, then for each question its label, its lines and two
// empty lines, appended to the output file, with the progress on screen row 8.
#pragma once

#include <cstdint>
#include <string_view>

#include "papers/selection.h"

namespace vornex {

// With `on`, from now on each paper starts with a form feed, so that a printer or a word
// processor starts it on a new page, unless it starts the file (--page-break).
void start_papers_on_new_pages(bool on);

// Appends paper `paper_number` made of the table's slots 1..questions_per_test.
void write_paper(int16_t paper_number, const SelectionTable& table, int32_t questions_per_test,
                 std::string_view output_name);

}  // namespace vornex
