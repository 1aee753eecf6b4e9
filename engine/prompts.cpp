#include "prompts.h"

namespace vidmend {

std::string ReadFailurePrompt(const std::string& sourceName, ErrorCode code) {
  return "Failed to read file " + sourceName + " with error code " +
         std::to_string(code) +
         ".\n\nDo you wish to abort all copying, retry reading this file, or ignore "
         "this file, continuing on to the others?";
}

std::string WriteFailurePrompt(const std::string& baseName, ErrorCode code,
                               bool overwrite) {
  return "Failed to write file " + baseName + " with error code " +
         std::to_string(code) + "\n\n" +
         (overwrite ? "" : "File probably already exists.\n\n") +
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
