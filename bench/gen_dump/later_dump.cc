#include "later_dump.h"

#include "random.h"

namespace gen_dump {

bool LaterDump::in_earlier(u32 pid) const {
  return later_than_ != 0 && wiki_.page(pid).first_rev <= later_than_;
}

bool LaterDump::moved(u32 pid) const {
  return pid > 1 && in_earlier(pid) && H(wiki_.seed(), pid, kSaltLater) % 1000 < 40;
}

bool LaterDump::deleted(u32 pid) const {
  const u64 h = H(wiki_.seed(), pid, kSaltLater) % 1000;
  return pid > 1 && in_earlier(pid) && h >= 40 && h < 60;
}

u32 LaterDump::hidden(u32 r) const {
  // As on real wikis, an old revision (vandalism, say) gets hidden rather
  // than a page's current one.
  if (later_than_ == 0 || r > later_than_ || deleted(wiki_.revision(r).page) ||
      wiki_.page(wiki_.revision(r).page).latest_rev == r)
    return 0;
  const u64 h = H(wiki_.seed(), r, kSaltHidden);
  static constexpr u32 kBits[] = {1, 2, 4, 3, 6};
  return h % 1000 < 20 ? kBits[(h / 1000) % 5] : 0;
}

std::string LaterDump::shown_title(const PageAttr &pa) const {
  return moved(pa.id) ? "Moved_" + pa.title : pa.title;
}

}  // namespace gen_dump
