/*
 * Builds the Abort / Retry / Ignore questions of a copy pass, for a source that cannot be read, a
 * copy that cannot be written, and a creation date that cannot be read or written. Each question
 * names the file and the numeric error code. WriteFailureCause picks the cause line that
 * WriteFailurePrompt puts between the code and the question.
 */
#include "prompts.h"

namespace vidmend {

std::string ReadFailurePrompt(const std::string& sourceName, ErrorCode code) {
  return "Failed to read file " + sourceName + " with error code " +
         std::to_string(code) +
         ".\n\nDo you wish to abort all copying, retry reading this file, or ignore "
         "this file, continuing on to the others?";
}

std::string WriteFailureCause(const FileHost& files, ErrorCode code) {
  // A taken name gets this fixed wording instead of the host's text for the code.
  if (files.IsNameTaken(code)) return "File probably already exists.";
  const std::string text = files.ErrorText(code);
  // An empty host text gives an empty cause, and WriteFailurePrompt then leaves out that line and
  // its blank line.
  return text.empty() ? std::string() : text + ".";
}

std::string WriteFailurePrompt(const std::string& baseName, ErrorCode code,
                               const std::string& cause) {
  return "Failed to write file " + baseName + " with error code " +
         std::to_string(code) + "\n\n" + (cause.empty() ? "" : cause + "\n\n") +
         "Do you wish to abort all copying, retry writing this file, or ignore this "
         "file, continuing on to the others?";
}

std::string CreationTimeReadPrompt(const std::string& sourceName, ErrorCode code) {
  return "Failed to read file create date for " + sourceName + " with error code " +
         std::to_string(code) +
         "..\n\nDo you wish to abort all copying, retry reading this, or ignore "
         "this, continuing on to the other files?";
}

std::string CreationTimeWritePrompt(const std::string& baseName, ErrorCode code) {
  return "Failed to write file create date to " + baseName + " with error code " +
         std::to_string(code) +
         ".\n\nDo you wish to abort all copying, retry writing this, or ignore this, "
         "continuing on to the next file?";
}

}  // namespace vidmend
