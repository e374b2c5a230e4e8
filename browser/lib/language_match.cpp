#include "browser/lib/language_match.h"

namespace {

constexpr char kSeparator = ';';
constexpr char kRegionMark = '-';

std::string_view MatchCandidate(std::string_view supported, std::string_view candidate) {
  std::string_view through_region;
  while (!supported.empty()) {
    const size_t end = supported.find(kSeparator);
    const std::string_view entry = supported.substr(0, end);
    supported = end == std::string_view::npos ? std::string_view() : supported.substr(end + 1);

    size_t matched = 0;
    bool region_compared = false;
    while (matched < candidate.size() && matched < entry.size() &&
           candidate[matched] == entry[matched]) {
      region_compared |= candidate[matched] == kRegionMark;
      ++matched;
    }
    if (matched == 0) continue;
    if (matched == candidate.size()) return entry;
    if (region_compared) through_region = entry;
  }
  return through_region;
}

}  // namespace

std::string_view FindBestLanguage(std::string_view supported,
                                  std::initializer_list<const char*> candidates) {
  for (const char* candidate : candidates) {
    if (candidate == nullptr) continue;
    const std::string_view entry = MatchCandidate(supported, candidate);
    if (!entry.empty()) return entry;
  }
  return {};
}
