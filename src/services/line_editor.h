// The line editor through which prompts are answered: typed keys are echoed on the screen
// at the cursor, up to 255 characters, until Enter.
#pragma once

#include <string>
#include <string_view>

#include "services/numbers.h"

namespace vornex {

// Writes `prompt` and "? ", reads a line and returns it read as a number.
Real prompt_number(std::string_view prompt);
// Writes `prompt`, reads a line and returns it exactly as typed.
std::string prompt_line(std::string_view prompt);

// The same prompts answered with `answer` (at most 255 characters), which is shown as if
// it had been typed and ended with Enter.
Real answer_number(std::string_view prompt, std::string_view answer);
std::string answer_line(std::string_view prompt, std::string_view answer);

}  // namespace vornex
