#include "platform/files/buffers/gathered_block.h"

#include <algorithm>

namespace vornex {

uint64_t GatheredBlock::first_short(std::size_t written) const {
  const auto failed = std::find_if(writes_.begin(), writes_.end(),
                                   [written](const Write& w) { return w.end > written; });
  return failed->sequence;
}

void GatheredBlock::drop_after(uint64_t sequence) {
  const auto later = std::find_if(writes_.begin(), writes_.end(),
                                  [sequence](const Write& w) { return w.sequence > sequence; });
  const std::size_t keep = later == writes_.begin() ? 0 : (later - 1)->end;
  if (later != writes_.end()) last_ = later == writes_.begin() ? 0 : (later - 1)->sequence;
  writes_.erase(later, writes_.end());
  bytes_.shrink_to(keep);
}

void GatheredBlock::clear() {
  bytes_.clear();
  writes_.clear();
  last_ = 0;
}

}  // namespace vornex
