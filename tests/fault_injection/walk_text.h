// The words of a walk's findings: lists, a run's ending and output, and the
// case's folder shortened.
#pragma once

#include <string>
#include <vector>

#include "cli_process.h"

namespace vidmend::testing {

std::string Join(const std::vector<std::string>& texts, const std::string& between);
// "exit N" or "exit by signal N", then what the run wrote.
std::string OutputOf(const CliResult& result);
// Each mention of folder in text, different in each case, reads "@".
void ShortenFolder(std::string& text, const std::string& folder);

}  // namespace vidmend::testing
