#include "platform/files/planted_links.h"
#include "platform/files/posix/stat_identity.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string_view>
#include <vector>

namespace vornex {

namespace {

// The kernel gives up after 40 links on one path.
constexpr int most_links = 40;

// The components of `path`, last first, so that the next one is taken from the back and a
// link's target goes in front of what is left.
void push_components(std::string_view path, std::vector<std::string>& left) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  left.insert(left.end(), parts.rbegin(), parts.rend());
}

std::string joined(const std::string& folder, const std::string& own) {
  if (folder.empty()) return own;
  if (folder.back() == '/') return folder + own;
  return folder + "/" + own;
}

// A link is trusted unless it sits in a sticky world-writable folder and belongs neither
// to this user nor to the folder's owner.
bool is_planted(const struct stat& link, const std::string& folder) {
  struct stat dir {};
  if (::stat(folder.empty() ? "." : folder.c_str(), &dir) != 0) return false;
  const bool shared = (dir.st_mode & S_ISVTX) != 0 && (dir.st_mode & S_IWOTH) != 0;
  return shared && link.st_uid != ::geteuid() && link.st_uid != dir.st_uid;
}

std::string read_link(const std::string& path) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < target.size()) {
      target.resize(static_cast<std::size_t>(n));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

}  // namespace

LinkWalk walk_links(const std::string& path) {
  LinkWalk walk;
  // `done` is the part resolved so far: real folders, no link among them, so ".." in what
  // is left means its parent by name.
  std::string done = !path.empty() && path.front() == '/' ? "/" : "";
  std::vector<std::string> left;
  push_components(path, left);
  int links = 0;
  struct stat st {};
  bool reached = done == "/" && left.empty() && ::lstat("/", &st) == 0;
  while (!left.empty()) {
    const std::string own = std::move(left.back());
    left.pop_back();
    reached = false;
    if (own == ".") {
      reached = ::lstat(done.empty() ? "." : done.c_str(), &st) == 0;
      continue;
    }
    if (own == "..") {
      const std::size_t slash = done.find_last_of('/');
      const std::string_view last = slash == std::string::npos
                                        ? std::string_view(done)
                                        : std::string_view(done).substr(slash + 1);
      if (done.empty() || last == "..") {
        done = joined(done, "..");
      } else if (done != "/") {
        done = slash == std::string::npos ? "" : slash == 0 ? "/" : done.substr(0, slash);
      }
      reached = ::lstat(done.empty() ? "." : done.c_str(), &st) == 0;
      continue;
    }
    const std::string next = joined(done, own);
    if (::lstat(next.c_str(), &st) != 0) return walk;
    if (!S_ISLNK(st.st_mode)) {
      done = next;
      reached = true;
      continue;
    }
    if (is_planted(st, done)) {
      walk.planted = true;
      return walk;
    }
    if (++links > most_links) return walk;
    const std::string target = read_link(next);
    if (target.empty()) return walk;
    if (target.front() == '/') done.assign(1, '/');
    push_components(target, left);
  }
  if (reached) {
    walk.found = true;
    walk.file = identity_of_stat(st);
  }
  return walk;
}

}  // namespace vornex
