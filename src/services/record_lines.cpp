#include "services/record_lines.h"

namespace vornex {

bool record_lines::heading_may_wait(int16_t file_number,
                                    std::initializer_list<std::string_view> heading) {
  if (!append_end_is_clean(file_number)) return false;
  std::size_t size = 2;
  for (const std::string_view part : heading) size += part.size();
  return size <= heading_room;
}

}  // namespace vornex
