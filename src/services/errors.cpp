#include "services/errors.h"

#include <algorithm>
#include <string_view>

#include "platform/files/path_parts.h"

namespace vornex {

int16_t pending_arithmetic_error = 0;

namespace {

int16_t current_error = 0;
uint32_t noted_position = 0;

// The subject of the error being handled, copied into storage of its own so that noting it
// needs no memory and outlives the file entry it came from. A name is cut to the 255
// characters that an open takes of it.
char subject_name[255];
std::size_t subject_length = 0;
int subject_dos_code = 0;

[[noreturn]] void raise_noted(int16_t n, const SourcePosition& where) {
  if (pending_arithmetic_error != 0) {
    n = pending_arithmetic_error;
    pending_arithmetic_error = 0;
    subject_length = 0;
    subject_dos_code = 0;
  }
  current_error = n;
  noted_position = program_position_of(where);
  throw RaisedError{n};
}

// FNV-1a over the base name, so the number does not depend on where the tree was built.
uint32_t hash_base_name(std::string_view path) {
  uint32_t hash = 2166136261u;
  for (unsigned char c : own_part(path)) hash = (hash ^ c) * 16777619u;
  return hash;
}

}  // namespace

uint32_t program_position_of(const SourcePosition& where) {
  // Up to 21473 file codes times 100000 plus a line below 100000 stays under 2^31.
  return hash_base_name(where.file_name()) % 21474 * 100000 + where.line() % 100000;
}

void raise_error(int16_t n, SourcePosition where) {
  subject_length = 0;
  subject_dos_code = 0;
  raise_noted(n, where);
}

void raise_file_error(int16_t n, std::string_view name, int dos_code, SourcePosition where) {
  subject_length = std::min(name.size(), sizeof subject_name);
  std::copy_n(name.data(), subject_length, subject_name);
  subject_dos_code = dos_code;
  raise_noted(n, where);
}

ErrorSubject error_subject() {
  return {std::string_view(subject_name, subject_length), subject_dos_code};
}

int16_t error_number() {
  return current_error;
}

void forget_error_number() {
  current_error = 0;
}

uint32_t raised_error_position() {
  return noted_position;
}

int16_t map_dos_error(int dos_code) {
  static constexpr int16_t table[32] = {
      51, 75, 53, 76, 67, 75, 51, 241, 7,  241, 241, 51, 51, 51, 68, 68,
      75, 74, 53, 70, 68, 71, 51, 72,  51, 72,  72,  72, 27, 72, 72, 57,
  };
  // The platform reports extended error codes, as DOS 3.0 and later do.
  if (dos_code > 33) return 75;
  if (dos_code >= 32) return 70;
  if (dos_code < 0) return 51;
  return table[dos_code];
}

void reset_error_state() {
  current_error = 0;
  noted_position = 0;
  pending_arithmetic_error = 0;
  subject_length = 0;
  subject_dos_code = 0;
}

}  // namespace vornex
