/*
 * Turns a FormatVerdict into the lines that end a pass's summary. A safe verdict gives one line
 * naming where every recording is. Otherwise Reasons gathers each cause that applies, joined by
 * semicolons. In both cases the line of the card's other files follows where the card holds any.
 * Folders are shown without the separator the pass added to them.
 */
#include "verdict_text.h"

#include "terminal_user.h"

namespace vidmend::cli {
namespace {

// A folder as the user knows it: without the separator the pass added.
std::string Shown(const std::string& folder, char separator) {
  // A lone separator such as the root "/" is kept whole; "/video/" becomes "/video".
  return folder.size() > 1 && folder.back() == separator ? folder.substr(0, folder.size() - 1)
                                                         : folder;
}

// "A", "A and B", "A, B and C".
std::string Listed(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // For three items: "A", then ", B", then " and C"; a single item gets no joiner.
    text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
  }
  return text;
}

// "all 12 recordings (.MOD) of SOURCE are in TARGET and BACKUP"
std::string WhereAll(const FormatVerdict& verdict, const CopyOptions& options, char separator) {
  std::vector<std::string> destinations;
  for (const std::string& folder : Destinations(options)) {
    destinations.push_back(Shown(folder, separator));
  }
  // Exactly one recording takes the singular: "the one recording (.MOD) of /media/card is in
  // /video".
  const bool one = verdict.recordings == 1;
  return (one ? "the one recording (." : "all " + std::to_string(verdict.recordings) +
                                             " recordings (.") +
         options.fromExtension + ") of " + Shown(options.fromDirectory, separator) +
         (one ? " is in " : " are in ") + Listed(destinations);
}

std::string Reasons(const FormatVerdict& verdict, const CopyOptions& options, char separator) {
  // With further destinations a missing recording is one not in every folder; with one destination
  // it was simply not copied.
  const bool several = !options.alsoDirectories.empty();
  std::vector<std::string> reasons;
  if (verdict.stopped) reasons.push_back("the pass was stopped before its end");
  if (verdict.card.holdsCopies) reasons.push_back("copies are in a folder on the card itself");
  if (verdict.incomplete) reasons.push_back("part of the card could not be listed");
  if (verdict.recordings == 0) {
    reasons.push_back("no recording (." + options.fromExtension + ") was found in " +
                      Shown(options.fromDirectory, separator));
  }
  if (!verdict.notEverywhere.empty()) {
    reasons.push_back(Counted(verdict.notEverywhere.size(), "recording", "recordings") +
                      (several ? " not in every folder (" : " not copied (") +
                      FirstNames(verdict.notEverywhere) + ")");
  }
  if (!verdict.withoutTime.empty()) {
    reasons.push_back(Counted(verdict.withoutTime.size(), "recording", "recordings") +
                      " copied without the recording time (" + FirstNames(verdict.withoutTime) +
                      ")");
  }
  if (verdict.notReadBack > 0) {
    reasons.push_back(Counted(verdict.notReadBack, "copy was", "copies were") +
                      " not read back; run again with --verify: copies already made are "
                      "compared, not copied again");
  }
  // The card's other files become the reason only where nothing else is one, and the line then
  // still says every recording is copied and identical.
  if (reasons.empty() && verdict.card.others > 0) {
    reasons.push_back(WhereAll(verdict, options, separator) +
                      ", read back and identical, but the card holds other files");
  }
  std::string text;
  for (const std::string& reason : reasons) text += (text.empty() ? "" : "; ") + reason;
  return text;
}

}  // namespace

std::vector<std::string> VerdictLines(const FormatVerdict& verdict, const CopyOptions& options,
                                      char separator) {
  std::vector<std::string> lines;
  // safe is taken from the verdict as it stands; reasons are built only for a verdict that is not
  // safe.
  if (verdict.safe) {
    lines.push_back("Safe to format: " + WhereAll(verdict, options, separator) +
                    ", read back and identical" + CameraIndexPart(verdict.card) + ".");
  } else {
    lines.push_back("Not safe to format yet: " + Reasons(verdict, options, separator) + ".");
  }
  const std::string others = OtherFilesLine(verdict.card);
  if (!others.empty()) lines.push_back(others);
  return lines;
}

}  // namespace vidmend::cli
