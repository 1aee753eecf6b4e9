/*
 * Turns a walk's findings into text by joining lists, telling how a run ended along with its
 * output, and writing a case folder's path as "@".
 */
#include "walk_text.h"

namespace vidmend::testing {

std::string Join(const std::vector<std::string>& texts, const std::string& between) {
  std::string joined;
  // The separator goes only between texts, so {"a", "b"} joined by ", " gives "a, b".
  for (const std::string& text : texts) joined += (joined.empty() ? "" : between) + text;
  return joined;
}

std::string OutputOf(const CliResult& r) {
  return "exit " + (r.exited ? std::to_string(r.exitCode) : "by signal " + std::to_string(r.signal)) +
         "\n" + r.out + r.err;
}

void ShortenFolder(std::string& text, const std::string& folder) {
  for (std::size_t at; (at = text.find(folder)) != std::string::npos;) {
    text.replace(at, folder.size(), "@");
  }
}

}  // namespace vidmend::testing
