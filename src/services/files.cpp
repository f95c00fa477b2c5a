// Placeholder until this unit is written.
#include "services/files.h"

#include <cstdlib>

namespace vornex {

void open_text_input(int16_t, std::string_view, int16_t) { std::abort(); }
void open_append(int16_t, std::string_view) { std::abort(); }
void open_records(int16_t, std::string_view, int16_t) { std::abort(); }
void close_file(int16_t) { std::abort(); }
int16_t at_end(int16_t) { std::abort(); }
int32_t current_record_number(int16_t) { std::abort(); }
void read_record(int16_t, std::span<uint8_t>) { std::abort(); }
void read_record(int16_t, int32_t, std::span<uint8_t>) { std::abort(); }
void write_record(int16_t, int32_t, std::span<const uint8_t>) { std::abort(); }
std::string read_line(int16_t) { std::abort(); }
void write_text(int16_t, std::string_view) { std::abort(); }
void write_number(int16_t, Real) { std::abort(); }
void end_file_line(int16_t) { std::abort(); }
void delete_file(std::string_view) { std::abort(); }
void close_all_files() {}

}  // namespace vornex
