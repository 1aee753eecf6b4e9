/*
 * Splits a search pattern into its folder and its wildcard. Names the system found for "*.ext" are
 * then kept only if they really end in ".ext", compared ignoring case.
 */
#include "search_filter.h"

#include "ansi_text.h"

namespace vidmend {

SearchPattern SplitSearchPattern(const std::string& pattern) {
  const auto cut = pattern.find_last_of("\\/:");
  if (cut == std::string::npos) return {"", pattern};
  return {pattern.substr(0, cut + 1), pattern.substr(cut + 1)};
}

bool NameMatchesWildcard(const std::string& wildcard, const std::string& name) {
  if (wildcard.size() < 3 || wildcard.compare(0, 2, "*.") != 0) return true;
  const std::string extension = wildcard.substr(2);
  if (extension.find_first_of("*?") != std::string::npos) return true;
  if (name.size() <= extension.size()) return false;
  // For "clip.mpga" and "mpg", dot is 9-3-1=5. Position 5 holds 'm', not '.', so the name is
  // dropped.
  const std::size_t dot = name.size() - extension.size() - 1;
  return name[dot] == '.' && EqualIgnoringCase(name.substr(dot + 1), extension);
}

}  // namespace vidmend
