// The marks of a word processor's export in a bank's text, on their edges: which line
// starts are question numbers, and which first bytes are UTF-16's.
#include "indexing/text_damage.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vornex {
namespace {

TEST(QuestionNumbers, AreTheFormsAtTheStartOfALine) {
  struct Case {
    std::string line;
    std::optional<NumberForm> form;
    uint32_t number;
  };
  const Case table[] = {
      {"12. What", NumberForm::dot, 12},
      {" \t3.\tWhat", NumberForm::dot, 3},
      {"3.", NumberForm::dot, 3},
      {"4) What", NumberForm::parenthesis, 4},
      {"q7", NumberForm::q, 7},
      {"Q7. What", NumberForm::q, 7},
      {"Question\t9: What", NumberForm::question, 9},
      {"questions 9", std::nullopt, 0},
      {"Question9", std::nullopt, 0},
      {"Question", std::nullopt, 0},
      {"Q", std::nullopt, 0},
      {"Quite 2", std::nullopt, 0},
      {"Q7b", std::nullopt, 0},
      {"3.14 is pi", std::nullopt, 0},
      {"3)x", std::nullopt, 0},
      {"3 apples", std::nullopt, 0},
      {"1234567890. What", std::nullopt, 0},
      {"123456789. What", NumberForm::dot, 123456789},
      {"", std::nullopt, 0},
      {"   ", std::nullopt, 0},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.line);
    const std::optional<QuestionNumber> n = question_number(c.line);
    ASSERT_EQ(n.has_value(), c.form.has_value());
    if (!n) continue;
    EXPECT_EQ(n->form, *c.form);
    EXPECT_EQ(n->number, c.number);
  }
}

TEST(Utf16, IsToldByItsMarkOrItsNulBytes) {
  using namespace std::string_literals;
  struct Case {
    std::string bytes;
    bool utf16;
  };
  const Case table[] = {
      {"\xFF\xFE"s, true},
      {"\xFE\xFF"s, true},
      {"A\0B\0"s, true},
      {"\0A\0B"s, true},
      {"A\0"s, false},  // too short to tell
      {"\0\0\0\0"s, false},
      {"AB\0\0"s, false},
      {"A\0B\0C\0"s + std::string(60, 'x'), false},
      {std::string(64, 'x') + "\0\0"s, false},
      {"ABCD"s, false},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(looks_like_utf16(c.bytes), c.utf16);
  }
}

}  // namespace
}  // namespace vornex
