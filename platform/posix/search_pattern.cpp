#include "search_pattern.h"

#include <fnmatch.h>

namespace vidmend {

SearchPattern SplitSearchPattern(const std::string& pattern) {
  const auto slash = pattern.rfind('/');
  if (slash == std::string::npos) return {".", pattern};
  return {slash == 0 ? "/" : pattern.substr(0, slash), pattern.substr(slash + 1)};
}

bool MatchesWildcard(const std::string& wildcard, const std::string& name) {
  // fnmatch also knows bracket sets and backslash escapes; a user's extension
  // means neither, so those characters are escaped to match literally.
  std::string escaped;
  escaped.reserve(wildcard.size() * 2);
  for (char c : wildcard) {
    if (c == '[' || c == ']' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return fnmatch(escaped.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

}  // namespace vidmend
