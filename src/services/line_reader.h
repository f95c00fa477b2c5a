// Text input: a file read as lines ended by CR, LF or CR LF, up to its end-of-text mark; a
// UTF-8 byte-order mark at its start is no text. Part of the file service
// (services/files.h).
#pragma once

#include <cstdint>
#include <string_view>

namespace vornex {

void open_text_input(int16_t file_number, std::string_view name, int16_t buffer_size);

// Text input: no line is left (the end of the file or its end-of-text mark). Records: the
// last record read came up short.
bool at_end(int16_t file_number);
// Text input whose end-of-text mark ended it: how many bytes of the file follow the mark,
// never to be read as lines. 0 when the file's own end ended it, or when it is no disk
// file.
int64_t bytes_after_end_mark(int16_t file_number);

// The next line, without its line end. The view holds until the next call on
// `file_number` (or its close) and the next line read from any file, so a caller that
// keeps the line copies it.
std::string_view read_line_view(int16_t file_number);
// The next line, as read_line_view, and whether it is the last: what at_end says right
// after it, the view valid as long as read_line_view's.
std::string_view read_line_view(int16_t file_number, bool& last);
// The same read, made by the same code, as a function of its own: a second loop over a
// text (--check's) calls it, so that read_line_view has the one caller it is inlined
// into, the loop that indexes the bank.
std::string_view read_line_view_apart(int16_t file_number, bool& last);

// The bytes of a text input read ahead and not yet taken as lines, the next block read
// when none are: a look at how the text is written before its lines are read. The view
// holds as read_line_view's does.
std::string_view unread_bytes(int16_t file_number);

// The text input `file_number` is about to be copied into files of about its size (the
// bank into the work files): a large one lets them reserve disk blocks from their start.
void expect_copy_of(int16_t file_number);

}  // namespace vornex
