#include "end_of_pass_text.h"

#include <cstddef>
#include <vector>

namespace {

// path without the folder it lies in, where it lies in it.
std::string Below(const std::string& folder, const std::string& path) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0
             ? path.substr(folder.size())
             : path;
}

// "a, b, c", at most ten names, then "and N more".
std::string NameList(const std::vector<std::string>& names) { return vidmend::FirstNames(names); }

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

// "0 of 1 file was copied", "1 of 5 files was copied", "2 of 5 files were copied".
std::string FilesCopiedOf(std::size_t copied, std::size_t of) {
  return std::to_string(copied) + " of " + Count(of, "file", "files") +
         (copied == 1 || of == 1 ? " was copied" : " were copied");
}

// " 4 were already copied.", or nothing for none.
std::string AlreadyCopiedText(std::size_t n) {
  if (n == 0) return "";
  return " " + std::to_string(n) + (n == 1 ? " was" : " were") + " already copied.";
}

// "Done. 3 files were already copied.", "Done. 1 file was copied; 2 were
// already copied.": a pass with nothing amiss that met copies at home.
std::string DoneText(std::size_t copied, std::size_t already) {
  if (already == 0) return kPassDoneText;
  if (copied == 0) {
    return std::string(kPassDoneText) + ". " + Count(already, "file was", "files were") +
           " already copied.";
  }
  return std::string(kPassDoneText) + ". " +
         Count(copied, "file was copied;", "files were copied;") + AlreadyCopiedText(already);
}

// What the source holds instead, and how to copy it from the dialog.
std::string OtherRecordingsText(const PassRecord& record) {
  const vidmend::RecordingsFound& found = *record.otherRecordings;
  std::string text = vidmend::HoldsText(found, record.sourceFolder) + ": type " +
                     found.extension + " as the extension to copy";
  if (vidmend::NeedsCopyExtension(found)) {
    text += std::string(" and ") + found.kind->copyExtension + " for the copies";
  }
  if (found.inSubFolders && !record.recursive) {
    text += ", and tick \"Copy from subdirectories too\"";
  }
  return text + ".";
}

std::string FolderText(const std::string& folder, vidmend::ErrorCode code,
                       const ErrorWording& errors) {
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
  std::string text = which + " were found in " + record.sourceFolder +
                     (record.recursive ? " or its sub-folders." : ".");
  if (record.otherRecordings) {
    text += " " + OtherRecordingsText(record);
  } else if (!record.recursive && record.sourceHasSubFolder) {
    text += " Sub-folders were not searched: tick \"Copy from subdirectories too\".";
  }
  return text;
}

// The verdict in plain words: whether the card can be formatted now, and what
// else it holds that formatting would lose.
std::string VerdictWords(const vidmend::FormatVerdict& verdict) {
  const bool recordingsHome = verdict.recordings > 0 && !verdict.stopped &&
                              !verdict.incomplete && verdict.notEverywhere.empty() &&
                              verdict.withoutTime.empty() && verdict.notReadBack == 0;
  if (verdict.card.holdsCopies) return kTargetOnTheCard;
  std::string words = recordingsHome ? kEveryRecordingReadBack : kNotEveryRecordingReadBack;
  if (verdict.safe) words += std::string(" ") + kCardCanBeFormatted;
  const std::string others = vidmend::OtherFilesLine(verdict.card);
  if (!others.empty()) words += "\n\n" + others;
  return words;
}

}  // namespace

EndOfPassBox DescribePass(const PassRecord& record, const ErrorWording& errors) {
  const char* caption = record.completed ? kPassCompleteCaption : kPassStoppedCaption;
  for (const auto& [folder, code] : record.foldersNotRead) {
    if (folder == record.sourceFolder) {
      return {"The folder " + FolderText(folder, code, errors) + ". Nothing was copied.", caption,
              true};
    }
  }

  const std::size_t copied = record.copied.size();
  const std::size_t already = record.alreadyCopied.size();
  const std::size_t found =
      copied + already + record.skipped.size() + (record.stoppedAt ? 1 : 0);
  std::string lead;
  if (record.stoppedAt) {
    const std::size_t planned = record.filesPlanned > found ? record.filesPlanned : found;
    lead = "Copying was stopped at " + Below(record.sourceFolder, *record.stoppedAt) + ". " +
           FilesCopiedOf(copied, planned) + " before it.";
  } else if (!record.completed) {
    lead = "Copying was stopped. " + FilesCopiedOf(copied, found) + ".";
  } else if (found == 0) {
    lead = NothingFound(record);
  } else if (!record.skipped.empty() || !record.withoutTime.empty() ||
             !record.foldersNotRead.empty() || !record.notExamined.empty() ||
             record.leftovers || !record.notOurs.empty()) {
    lead = FilesCopiedOf(copied, found) + ".";
  }
  if (!lead.empty()) lead += AlreadyCopiedText(already);
  if (!record.skipped.empty()) {
    const std::size_t n = record.skipped.size();
    lead += ' ';
    lead += std::to_string(n) + (n == 1 ? " was skipped: " : " were skipped: ") +
            NameList(NamesBelow(record.sourceFolder, record.skipped)) + ".";
  }
  if (lead.empty()) {
    const std::string done = DoneText(copied, already);
    if (!record.verdict || record.verdict->recordings == 0) return {done, caption, false};
    return {done + "\n\n" + VerdictWords(*record.verdict), caption, false};
  }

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
    text += "\n\nTemporary files below " + record.leftovers->first +
            " could not be cleared away (" + errors.describe(record.leftovers->second) +
            "); the next copy into that folder removes them.";
  }
  for (const std::string& what : record.notOurs) {
    text += "\n\n" + what + ", not a file of Vidmend's: remove it by hand.";
  }
  if (record.verdict && record.verdict->recordings > 0) {
    text += "\n\n" + VerdictWords(*record.verdict);
  }
  return {text, caption, true};
}

std::string TargetFolderText(const std::string& folder, vidmend::ErrorCode code,
                             bool somethingElseThere, const ErrorWording& errors) {
  const std::string what = somethingElseThere        ? folder + " is not a folder"
                           : errors.isNotFound(code) ? "The folder " + folder + " does not exist"
                               : "The folder " + folder + " cannot be used: " + errors.describe(code);
  return what + ". Nothing was copied.";
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }
