// The command line of vidmend-cli.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "option_table.h"
#include "vidmend.h"

namespace vidmend::cli {

enum class OnError { Ask, Abort, Ignore };

// Whether the progress line shows: by default on a terminal and without -q.
enum class Progress { Auto, Shown, Hidden };

struct CommandLine {
  CopyOptions options;       // folders as typed, without added separators
  bool onErrorGiven = false;
  OnError onError = OnError::Abort;
  CopyChecks checks;         // --verify; hashing where a checksum list is kept
  std::string checksumsFile;  // --checksums: empty for none
  Progress progress = Progress::Auto;
  bool dryRun = false;
  bool quiet = false;
  bool help = false;
  bool version = false;
};

struct ParseResult {
  CommandLine commandLine;
  std::string error;  // empty when the arguments are good
};

ParseResult ParseCommandLine(const Arguments& arguments);
ParseResult ParseCommandLine(const std::vector<std::string>& arguments);

// The date-folder layout for a name such as "dd-mm-yyyy" or a digit 1 to 4; 0
// when the text names none.
DateFolderFormat ParseDateFolderLayout(const std::string& text);

// Takes the value of --aspect: "sidecar" leaves forced empty, "4:3" and
// "16:9" set it. Returns why the value is none of them; empty when it is.
std::string ParseAspectChoice(const std::string& text, std::optional<DisplayAspect>& forced);

// An extension as given, without its leading dot.
std::string WithoutLeadingDot(const std::string& extension);

// Why an extension cannot be one (a name would leave its folder, or hold a
// wildcard or a control character), beginning with role; empty when it can.
std::string ExtensionFault(const std::string& extension, const char* role);

extern const char kUsage[];

}  // namespace vidmend::cli
