#include "platform/dos_find.h"

#include "platform/dos_errors.h"
#include "platform/name_lookup.h"

namespace vornex {

namespace {

int fail(int dos_code) {
  return dos_fail(dos_code);
}

bool is_wildcard(char c) {
  return c == '*' || c == '?';
}

bool match_from(std::string_view pattern, std::string_view name) {
  // Greedy matching with one backtrack point: the last "*" seen.
  std::size_t p = 0, n = 0, star = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || upper(pattern[p]) == upper(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool dos_wildcard_match(std::string_view pattern, std::string_view name) {
  if (!name.empty() && name.front() == '.' && (pattern.empty() || pattern.front() != '.')) {
    return false;
  }
  return match_from(pattern, name);
}

bool dos_find_first(std::string_view pattern, DosFind& find) {
  find = DosFind{};
  if (holds_nul(pattern)) {
    fail(dos_file_not_found);
    return false;
  }
  const std::string_view directory = directory_part(pattern);
  const std::string_view own = own_part(pattern);
  if (!directory_exists(directory)) {
    fail(dos_path_not_found);
    return false;
  }
  if (std::none_of(own.begin(), own.end(), is_wildcard)) {
    if (!own.empty() && is_ordinary_file(std::string(pattern))) {
      find.matches.emplace_back(own);
    } else if (const auto resolved = resolve_ignoring_case(pattern, true)) {
      find.matches.emplace_back(own_part(*resolved));
    }
  } else {
    const auto matches = list_directory(directory, [&](std::string_view entry) {
      return dos_wildcard_match(own, entry) &&
             is_ordinary_file(std::string(directory) + std::string(entry));
    });
    if (!matches) {
      fail_on_name(errno, pattern);
      return false;
    }
    find.matches = *matches;
  }
  if (find.matches.empty()) {
    fail(dos_file_not_found);
    return false;
  }
  find.name = find.matches.front();
  find.next = 1;
  return true;
}

bool dos_find_next(DosFind& find) {
  if (find.next >= find.matches.size()) {
    fail(dos_no_more_files);
    return false;
  }
  find.name = find.matches[find.next++];
  return true;
}

}  // namespace vornex
