#include "services/progress_count.h"

namespace vornex {

void ProgressCount::print_next() {
  catch_up();
  count_.increment();
  locate(row_, col_);
  // An empty label is no print: print_text would meet a check point of its own.
  if (!label_.empty()) print_text(label_);
  print_count(count_);
  end_line();
}

void ProgressCount::write_noted() {
  behind_ = false;
  locate(row_, col_);
  write_characters(label_);
  write_characters(count_.text());
  end_line();
}

}  // namespace vornex
