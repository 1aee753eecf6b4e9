/*
 * Builds the text, caption and warning flag of the end-of-pass box from a PassRecord. DescribePass
 * checks for an unreadable source folder first, then picks one lead sentence (stopped at a file,
 * stopped, nothing found, or a count when anything went wrong), appends the skipped names, and
 * adds a paragraph for each other kind of trouble. An empty lead means a clean pass and yields the
 * plain "Done" box without warning. Paths are shown below the source or target folder where they
 * lie in it, and name lists stop after ten.
 */
#include "end_of_pass_text.h"

#include <cstddef>
#include <vector>

namespace {

constexpr std::size_t kNamesListed = 10;

// path without the folder it lies in, where it lies in it.
std::string Below(const std::string& folder, const std::string& path) {
  // Path must be strictly longer than folder, so a path equal to the folder comes back whole
  // rather than empty; folder "/cam/" with path "/cam/a.mp4" gives "a.mp4".
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0
             ? path.substr(folder.size())
             : path;
}

// "a, b, c", at most ten names, then "and N more".
std::string NameList(const std::vector<std::string>& names) {
  std::string list;
  // With 13 names the first ten are joined and " and 3 more" follows.
  const std::size_t shown = names.size() < kNamesListed ? names.size() : kNamesListed;
  for (std::size_t i = 0; i < shown; ++i) {
    if (i > 0) list += ", ";
    list += names[i];
  }
  if (names.size() > shown) list += " and " + std::to_string(names.size() - shown) + " more";
  return list;
}

std::vector<std::string> NamesBelow(const std::string& folder,
                                    const std::vector<std::string>& paths) {
  std::vector<std::string> names;
  for (const std::string& path : paths) names.push_back(Below(folder, path));
  return names;
}

// "1 file" / "3 files".
std::string Count(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string FilesCopiedOf(std::size_t copied, std::size_t of) {
  return std::to_string(copied) + " of " + Count(of, "file", "files") +
         (copied == 1 ? " was copied" : " were copied");
}

std::string FolderText(const std::string& folder, vidmend::ErrorCode code,
                       const ErrorWording& errors) {
  // A not-found code has its own wording; any other code gets the host's description after a
  // colon.
  return errors.isNotFound(code) ? folder + " was not found"
                                 : folder + " could not be read: " + errors.describe(code);
}

// "a (reason), b (not found)" for paths with the host's error codes.
std::vector<std::string> WithReasons(
    const std::vector<std::pair<std::string, vidmend::ErrorCode>>& paths,
    const ErrorWording& errors) {
  std::vector<std::string> described;
  for (const auto& [path, code] : paths) {
    described.push_back(path + " (" + (errors.isNotFound(code) ? "not found" : errors.describe(code)) +
                        ")");
  }
  return described;
}

std::string NothingFound(const PassRecord& record) {
  const std::string which = record.extension.empty()
                                ? std::string("No files with an empty extension")
                                : "No files with the extension \"" + record.extension + "\"";
  // The sub-folder hint is added only when the pass did not search sub-folders and the source
  // holds one.
  std::string text = which + " were found in " + record.sourceFolder +
                     (record.recursive ? " or its sub-folders." : ".");
  if (!record.recursive && record.sourceHasSubFolder) {
    text += " Sub-folders were not searched: tick \"Copy from subdirectories too\".";
  }
  return text;
}

}  // namespace

EndOfPassBox DescribePass(const PassRecord& record, const ErrorWording& errors) {
  const char* caption = record.completed ? kPassCompleteCaption : kPassStoppedCaption;
  // An unreadable source folder makes the other facts moot, so the box returns at once with a
  // warning, whether or not the pass completed.
  for (const auto& [folder, code] : record.foldersNotRead) {
    if (folder == record.sourceFolder) {
      return {"The folder " + FolderText(folder, code, errors) + ". Nothing was copied.", caption,
              true};
    }
  }

  const std::size_t copied = record.copied.size();
  // The file stopped at counts as found though not copied: 4 copied, 1 skipped and an Abort give 6
  // found.
  const std::size_t found = copied + record.skipped.size() + (record.stoppedAt ? 1 : 0);
  std::string lead;
  if (record.stoppedAt) {
    // The planned count wins when larger, since files after the Abort were never reached: 12
    // planned and 6 found read "of 12 files".
    const std::size_t planned = record.filesPlanned > found ? record.filesPlanned : found;
    lead = "Copying was stopped at " + Below(record.sourceFolder, *record.stoppedAt) + ". " +
           FilesCopiedOf(copied, planned) + " before it.";
  } else if (!record.completed) {
    lead = "Copying was stopped. " + FilesCopiedOf(copied, found) + ".";
  } else if (found == 0) {
    // Reached only for a completed pass with nothing copied, skipped or stopped at.
    lead = NothingFound(record);
  } else if (!record.skipped.empty() || !record.withoutTime.empty() ||
             !record.foldersNotRead.empty() || !record.notExamined.empty() ||
             record.leftovers || !record.notOurs.empty()) {
    // A completed pass with no trouble leaves the lead empty; any recorded trouble gets a count
    // sentence so the paragraphs below have something to follow.
    lead = FilesCopiedOf(copied, found) + ".";
  }
  if (!record.skipped.empty()) {
    const std::size_t n = record.skipped.size();
    // The lead is never empty here: a skipped file makes found non-zero, so one branch above has
    // set it.
    lead += ' ';
    lead += std::to_string(n) + (n == 1 ? " was skipped: " : " were skipped: ") +
            NameList(NamesBelow(record.sourceFolder, record.skipped)) + ".";
  }
  // An empty lead means completed, something found and no trouble of any kind: the only result
  // without a warning.
  if (lead.empty()) return {kPassDoneText, caption, false};

  std::string text = lead;
  if (!record.withoutTime.empty()) {
    const std::size_t n = record.withoutTime.size();
    text += "\n\n" + Count(n, "copy", "copies") +
            (n == 1 ? " could not be given its recording time: "
                    : " could not be given their recording time: ") +
            NameList(NamesBelow(record.targetFolder, record.withoutTime)) + ".";
  }
  if (!record.foldersNotRead.empty()) {
    text += "\n\n" + Count(record.foldersNotRead.size(), "folder", "folders") +
            " could not be read: " + NameList(WithReasons(record.foldersNotRead, errors)) + ".";
  }
  if (!record.notExamined.empty()) {
    text += "\n\n" + Count(record.notExamined.size(), "entry", "entries") +
            " could not be examined: " +
            NameList(WithReasons(record.notExamined, errors)) + ".";
  }
  if (record.leftovers) {
    // Leftovers always use the host's description; a not-found code gets no separate wording here.
    text += "\n\nTemporary files below " + record.leftovers->first +
            " could not be cleared away (" + errors.describe(record.leftovers->second) +
            "); the next copy into that folder removes them.";
  }
  for (const std::string& what : record.notOurs) {
    text += "\n\n" + what + ", not a file of Vidmend's: remove it by hand.";
  }
  return {text, caption, true};
}

// Without a newline, find gives npos and substr takes the whole text.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }
