// Windows matches a wildcard against a file's short 8.3 name as well as its
// name, so "*.mpg" also finds "clip.mpga" (short name CLIP~1.MPG). The search
// keeps only what the pattern means for the name itself.
#pragma once

#include <string>

namespace vidmend {

// The folder part (up to and including the last separator) and the wildcard.
struct SearchPattern {
  std::string folder;
  std::string wildcard;
};

SearchPattern SplitSearchPattern(const std::string& pattern);

// True when name, found by the system for wildcard, really carries its
// extension. Wildcards other than "*." + a plain extension are left to the
// system's matching.
bool NameMatchesWildcard(const std::string& wildcard, const std::string& name);

}  // namespace vidmend
