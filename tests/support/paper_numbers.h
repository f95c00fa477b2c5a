// The numbers a paper file's headers carry, in the order they stand: what tests of runs
// that append to one output (one after another, or waiting for each other) check.
#pragma once

#include <string>
#include <vector>

namespace vornex {

inline std::vector<int> paper_numbers(const std::string& papers) {
  std::vector<int> numbers;
  const std::string header = "Test Paper No. ";
  for (auto at = papers.find(header); at != std::string::npos; at = papers.find(header, at + 1))
    numbers.push_back(std::stoi(papers.substr(at + header.size())));
  return numbers;
}

}  // namespace vornex
