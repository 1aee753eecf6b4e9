// The verdict that ends the summary of a copy pass: whether the card may be
// formatted now, and the card's other files.
#pragma once

#include <string>
#include <vector>

#include "format_verdict.h"
#include "vidmend.h"

namespace vidmend::cli {

// "Safe to format: all 12 recordings (.MOD) of /media/card are in /video and
// /backup, read back and identical." or "Not safe to format yet: ..." with the
// reasons and the first names; then the line of the card's other files, where
// it holds any. separator ends the pass's folders.
std::vector<std::string> VerdictLines(const FormatVerdict& verdict, const CopyOptions& options,
                                      char separator);

}  // namespace vidmend::cli
