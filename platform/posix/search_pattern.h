// The folder and wildcard parts of a search pattern, and the wildcard match.
#pragma once

#include <string>

namespace vidmend {

struct SearchPattern {
  std::string folder;    // the part before the last '/', "/" or "." where empty
  std::string wildcard;  // "*" or "*." + extension; may hold '?' and '*'
};

SearchPattern SplitSearchPattern(const std::string& pattern);

// True when name matches wildcard without regard to case. Only '?' and '*' are
// special; every other character, '[' and '\' included, stands for itself.
bool MatchesWildcard(const std::string& wildcard, const std::string& name);

}  // namespace vidmend
