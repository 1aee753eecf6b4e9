/*
 * Turns the words of a copy run of vidmend-cli into a CommandLine and the first error found.
 * Parser::Run starts from any fault ReadArguments or RepeatedValueFault reported, then gives each
 * option in turn to Take, which stops taking options once error_ is set. After that it derives the
 * copies' extension and whether to hash. Unless -h or -V was given, CheckWhole then checks the
 * folders and how the options combine. The checks on extensions, date layouts and the aspect are
 * also exported for other callers.
 */
#include "command_line.h"

#include <cctype>
#include <map>
#include <optional>

namespace vidmend::cli {

// Two parts: the copy run, whose options Take accepts, and --check/--repair with --json, which
// Take refuses because it only parses copy runs.
const char kUsage[] =
    "Usage: vidmend-cli [OPTIONS] SOURCE_DIR TARGET_DIR\n"
    "       vidmend-cli --check  [-r] [-e EXT] [--aspect=A] [--json] PATH...\n"
    "       vidmend-cli --repair [-r] [-e EXT] [--aspect=A] [--json] [-n] PATH...\n"
    "Copies camcorder recordings from SOURCE_DIR to TARGET_DIR, names each copy after\n"
    "its recording date and time, and corrects the picture format they announce.\n"
    "\n"
    "  -e, --extension EXT          files to copy (default mpg, any case)\n"
    "  -t, --target-extension EXT   extension of the copies (default: the -e value)\n"
    "  -r, --recursive              also copy from sub-folders\n"
    "  -d, --date-folders[=LAYOUT]  date folders: yyyy-mm-dd (default), dd-mm-yyyy,\n"
    "                               mm-dd-yyyy, yyyymmdd, or 1-4\n"
    "  -f, --overwrite              replace copies that exist\n"
    "      --keep-both              a copy whose name another file holds goes under\n"
    "                               NAME-1.EXT, NAME-2.EXT, ... (not with -f)\n"
    "      --time-from=auto|sidecar|stream|file\n"
    "                               the time that names and dates each copy: the\n"
    "                               camera's clock in the recording's .MOI sidecar, in\n"
    "                               its own stream (AVCHD), or the file's own (default\n"
    "                               auto: the sidecar's or the stream's, where valid;\n"
    "                               sidecar: the sidecar's, saying per file where the\n"
    "                               file's time was used)\n"
    "      --keep-parts             copy each file of a shot the camera split across\n"
    "                               files apart (default: the parts joined into one)\n"
    "      --aspect=sidecar|4:3|16:9\n"
    "                               the aspect every sequence header is set to\n"
    "                               (default sidecar: the one the .MOI sidecar tells;\n"
    "                               recordings without one, and transport streams\n"
    "                               (MTS, M2TS, TOD), are left alone)\n"
    "      --on-error=ask|abort|ignore\n"
    "                               what to do when a file fails (default: ask on a\n"
    "                               terminal, abort otherwise)\n"
    "  -n, --dry-run                print what would be copied where; write nothing\n"
    "      --verify                 read each copy back from the disk before it gets\n"
    "                               its name; a copy that differs is a failed write\n"
    "      --checksums FILE         append a line 'HASH  PATH' (XXH3-128, as xxh128sum\n"
    "                               writes them) for every copy made; check them later\n"
    "                               with: cd TARGET_DIR && xxh128sum -c FILE\n"
    "      --also BACKUP            copy each recording into BACKUP too, from the same\n"
    "                               read (up to 3 times); with --checksums NAME each\n"
    "                               folder gets its own list NAME at its top\n"
    "      --progress, --no-progress\n"
    "                               show or hide the progress line (default: shown on\n"
    "                               a terminal, unless -q)\n"
    "  -q, --quiet                  print only questions and errors\n"
    "  -h, --help                   show this text\n"
    "  -V, --version                show the version\n"
    "Long options may be shortened where no other begins alike (--recur).\n"
    "\n"
    "Exit status: 0 all copied (or copied already); 1 aborted, or a folder or the\n"
    "checksum list could not be read at the start; 2 bad usage; 3 finished, but some\n"
    "files or folders were skipped or a copy kept without its recording time; 4 the\n"
    "output could not be written (a full disk, say); 128+N stopped by signal N (130\n"
    "for Ctrl+C), with its unfinished copy and the empty date folders it made removed.\n"
    "\n"
    "--check examines recordings already on disk; --repair mends them in place,\n"
    "writing only the changed bytes and keeping each file's time. PATH is a file\n"
    "(any extension) or a folder (its -e files; with -r its sub-folders too).\n"
    "      --json                   one JSON object per file and a summary line\n"
    "  -n, --dry-run                with --repair: say what would change; write nothing\n"
    "Exit status: 0 nothing needs (or needed) repair, 2 bad usage, 3 some file could\n"
    "not be examined or repaired (or the run was stopped, or its output could not be\n"
    "written), 4 (--check, --repair -n) some file needs repair.\n";

DateFolderFormat ParseDateFolderLayout(const std::string& text) {
  // Each layout is found by its name or by its digit. Matching is exact and case-sensitive, so
  // "YYYY-MM-DD" or " 1" gives 0, which SetDateFolders reports as unknown.
  static const std::map<std::string, DateFolderFormat> layouts = {
      {"yyyy-mm-dd", kDateYearMonthDay}, {"1", kDateYearMonthDay},
      {"dd-mm-yyyy", kDateDayMonthYear}, {"2", kDateDayMonthYear},
      {"mm-dd-yyyy", kDateMonthDayYear}, {"3", kDateMonthDayYear},
      {"yyyymmdd", kDateCompact},        {"4", kDateCompact}};
  auto it = layouts.find(text);
  return it == layouts.end() ? 0 : it->second;
}

std::string ParseAspectChoice(const std::string& text, std::optional<DisplayAspect>& forced) {
  // "sidecar" clears a 4:3 or 16:9 set by an earlier --aspect. For any other text forced keeps
  // what it held, and the message is returned.
  if (text == "sidecar") forced.reset();
  else if (text == "4:3") forced = DisplayAspect::FourByThree;
  else if (text == "16:9") forced = DisplayAspect::SixteenByNine;
  else return "--aspect takes sidecar, 4:3 or 16:9, not '" + text + "'";
  return "";
}

std::string WithoutLeadingDot(const std::string& extension) {
  // Only one dot goes: ".mpg" gives "mpg", "..mpg" gives ".mpg", and "." gives "", which
  // CheckWhole refuses as empty.
  return !extension.empty() && extension[0] == '.' ? extension.substr(1) : extension;
}

namespace {

#ifdef _WIN32
// On Windows a backslash also separates folders and a colon ends a drive name, so either one would
// take a name out of its folder.
constexpr char kFolderSeparators[] = "/\\:";
#else
constexpr char kFolderSeparators[] = "/";
#endif
constexpr char kWildcards[] = "*?";
// AlsoFault holds the number of --also options to this.
constexpr std::size_t kMostAlsoFolders = 3;

bool Holds(const std::string& text, const char* characters) {
  return text.find_first_of(characters) != std::string::npos;
}

// Compares the end of name with "." + extension case-insensitively, byte by byte. For example,
// "sums.MPG" with "mpg" is true, while "mpg" alone is false because it is shorter than ".mpg".
bool EndsInExtension(const std::string& name, const std::string& extension) {
  const std::string ending = "." + extension;
  if (name.size() < ending.size()) return false;
  for (std::size_t i = 0; i < ending.size(); ++i) {
    const auto a = static_cast<unsigned char>(name[name.size() - ending.size() + i]);
    const auto b = static_cast<unsigned char>(ending[i]);
    if (std::tolower(a) != std::tolower(b)) return false;
  }
  return true;
}

// Lines appended to a file named as the recordings are would change a source
// recording or an earlier copy, or put a stray file where a copy belongs.
std::string ChecksumListFault(const CopyOptions& options, const std::string& list) {
  // With the default extensions, "--checksums list.mpg" is refused. Where -t matches -e, the same
  // test simply runs twice.
  for (const std::string& extension : {options.fromExtension, options.toExtension}) {
    if (EndsInExtension(list, extension)) {
      return "the checksum list '" + list + "' ends in ." + extension +
             ", as the recordings and their copies do; give it another name";
    }
  }
  return "";
}

// Why the further destinations cannot be taken as given, before any folder is
// looked at.
std::string AlsoFault(const CommandLine& line) {
  const std::vector<std::string>& also = line.options.alsoDirectories;
  // Without --also, the checksum list may be a path in any folder; the separator check below is
  // reached only with --also.
  if (also.empty()) return "";
  // The count is checked first, so four --also options are refused even when one of them is empty.
  if (also.size() > kMostAlsoFolders) {
    return "--also is given " + std::to_string(also.size()) + " times: at most " +
           std::to_string(kMostAlsoFolders) + " further folders";
  }
  for (const std::string& folder : also) {
    if (folder.empty()) return "a folder name is empty";
  }
  if (Holds(line.checksumsFile, kFolderSeparators)) {
    return "with --also, the checksum list is a name without a folder, not '" +
           line.checksumsFile + "': each folder gets its own list of that name";
  }
  return "";
}

// Why a target extension cannot be one on every system: Windows drops the
// dots and spaces that end a name, so the copy would get another name there.
std::string TargetExtensionFault(const std::string& extension) {
  // An empty extension is read as 'x' so it passes here. CheckWhole has already refused it with
  // its own message. For example, "mpg." and "mpg " are refused.
  const char last = extension.empty() ? 'x' : extension.back();
  if (last != '.' && last != ' ') return "";
  return "the extension of the copies '" + extension +
         "' ends in a dot or a space, which Windows drops from names";
}

std::string LayoutChoices() {
  return "use yyyy-mm-dd, dd-mm-yyyy, mm-dd-yyyy, yyyymmdd or 1-4";
}

class Parser {
 public:
  explicit Parser(const Arguments& arguments) : arguments_(arguments) {}

  ParseResult Run() {
    // A fault from ReadArguments takes the place of the repeated-value check, so only one of the
    // two is reported.
    error_ = arguments_.error.empty() ? RepeatedValueFault(arguments_) : arguments_.error;
    // Options are taken in the order given, and once error_ is set the rest are skipped, so the
    // first fault is the one reported.
    for (const GivenOption& given : arguments_.options) {
      if (error_.empty()) Take(given);
    }
    CommandLine& line = result_.commandLine;
    // Done after all options, so "-t" works before or after "-e". For example, "-e mts" without -t
    // makes the copies .mts.
    line.options.toExtension = targetExtension_.value_or(line.options.fromExtension);
    line.checks.hash = !line.checksumsFile.empty();
    // -h and -V need no folders, so "vidmend-cli -h" succeeds alone. A fault in an option before
    // it is still reported.
    if (error_.empty() && !line.help && !line.version) CheckWhole();
    result_.error = error_;
    return result_;
  }

 private:
  // The branches run in order, and only the first fault is kept. The folders are stored only in
  // the last branch.
  void CheckWhole() {
    CommandLine& line = result_.commandLine;
    const std::vector<std::string>& folders = arguments_.operands;
    if (folders.size() != 2) {
      // With three or more operands, a -d given without a layout and an operand such as "2" point
      // to "-d 2 SOURCE TARGET", so the message shows the attached form. Otherwise the third
      // operand is named.
      error_ = folders.size() < 2 ? "a source and a target folder are needed"
               : LayoutAsWord()   ? "a date-folder layout attaches to its option: " +
                                      AttachedForms(OptionId::DateFolders, *LayoutAsWord())
                                  : "too many folders: '" + folders[2] + "'";
    } else if (folders[0].empty() || folders[1].empty()) {
      error_ = "a folder name is empty";
    } else if (const std::string fault = AlsoFault(line); !fault.empty()) {
      error_ = fault;
    } else if (line.options.keepBoth && line.options.overwrite) {
      error_ = "--keep-both and --overwrite (-f) exclude each other";
    } else if (line.options.fromExtension.empty()) {
      error_ = "the extension of the files to copy is empty";
    } else if (line.options.toExtension.empty()) {
      error_ = "the extension of the copies is empty";
    } else {
      // The four checks all run, but error_ takes only the first non-empty one, so an extension
      // fault comes before a checksum-list fault.
      for (const std::string& fault :
           {ExtensionFault(line.options.fromExtension, "the extension of the files to copy"),
            ExtensionFault(line.options.toExtension, "the extension of the copies"),
            TargetExtensionFault(line.options.toExtension),
            line.checksumsFile.empty() ? "" : ChecksumListFault(line.options, line.checksumsFile)}) {
        if (error_.empty()) error_ = fault;
      }
      line.options.fromDirectory = folders[0];
      line.options.toDirectory = folders[1];
    }
  }

  // "-d 2": a layout was meant, but only an attached one counts.
  std::optional<std::string> LayoutAsWord() const {
    // dateFoldersWithoutLayout_ reflects only the last -d, so "-d=2 -d" still counts as having no
    // layout.
    if (!dateFoldersWithoutLayout_) return std::nullopt;
    for (const std::string& operand : arguments_.operands) {
      if (ParseDateFolderLayout(operand) != 0) return operand;
    }
    return std::nullopt;
  }

  void Take(const GivenOption& given) {
    CommandLine& line = result_.commandLine;
    // Take is only called while error_ is empty. For that reason, the empty string that
    // ParseAspectChoice returns on success leaves no error behind.
    switch (given.id) {
      case OptionId::Extension: line.options.fromExtension = ExtensionValue(given); break;
      case OptionId::TargetExtension: targetExtension_ = ExtensionValue(given); break;
      case OptionId::DateFolders: SetDateFolders(given); break;
      case OptionId::OnError: SetOnError(*given.value); break;
      case OptionId::TimeFrom: SetTimeFrom(*given.value); break;
      case OptionId::Aspect: error_ = ParseAspectChoice(*given.value, line.options.forcedAspect); break;
      case OptionId::Checksums:
        line.checksumsFile = *given.value;
        // The name is stored before it is checked; the error that is set ends the parse anyway.
        if (given.value->empty()) error_ = "the checksum list's name is empty";
        break;
      case OptionId::Verify: line.checks.verify = true; break;
      // Each --also is added to the list. AlsoFault checks how many there are and refuses empty
      // ones.
      case OptionId::Also: line.options.alsoDirectories.push_back(*given.value); break;
      // --progress and --no-progress set the same field, so the later of the two wins.
      case OptionId::Progress: line.progress = Progress::Shown; break;
      case OptionId::NoProgress: line.progress = Progress::Hidden; break;
      case OptionId::Recursive: line.options.copyFromSubDirs = true; break;
      case OptionId::Overwrite: line.options.overwrite = true; break;
      case OptionId::KeepBoth: line.options.keepBoth = true; break;
      case OptionId::KeepParts: line.options.keepParts = true; break;
      case OptionId::DryRun: line.dryRun = true; break;
      case OptionId::Quiet: line.quiet = true; break;
      case OptionId::Help: line.help = true; break;
      case OptionId::Version: line.version = true; break;
      case OptionId::Json: error_ = OptionName(given.id) + " goes with --check or --repair"; break;
      case OptionId::Check:
      case OptionId::Repair:
        error_ = OptionName(given.id) + " examines files already copied; it takes no folders to copy";
        break;
    }
  }

  // The value of an option that names an extension, without its leading dot;
  // "-e=mpg" is a slip for "-e mpg", not the extension "=mpg".
  std::string ExtensionValue(const GivenOption& given) {
    // On a slip, error_ is already set. The empty value returned is stored but never used, because
    // the parse fails.
    if (RefusedAsEqualsSlip(given)) return "";
    return WithoutLeadingDot(*given.value);
  }

  bool RefusedAsEqualsSlip(const GivenOption& given) {
    error_ = EqualsSlipFault(given);
    return !error_.empty();
  }

  void SetDateFolders(const GivenOption& given) {
    CopyOptions& options = result_.commandLine.options;
    // -d turns date folders on whether or not it has a layout. Without one, yyyy-mm-dd is used.
    options.createSubDirs = true;
    dateFoldersWithoutLayout_ = !given.value;
    if (!given.value) {
      options.dateFormat = kDateYearMonthDay;
      return;
    }
    if (RefusedAsEqualsSlip(given)) return;
    options.dateFormat = ParseDateFolderLayout(*given.value);
    // An unknown layout leaves dateFormat at 0, and the error carries the list of choices.
    if (options.dateFormat == 0) {
      error_ = "unknown date-folder layout '" + *given.value + "': " + LayoutChoices();
    }
  }

  void SetTimeFrom(const std::string& source) {
    TimeFrom& timeFrom = result_.commandLine.options.timeFrom;
    if (source == "auto") timeFrom = TimeFrom::Auto;
    else if (source == "sidecar") timeFrom = TimeFrom::Sidecar;
    else if (source == "stream") timeFrom = TimeFrom::Stream;
    else if (source == "file") timeFrom = TimeFrom::File;
    else error_ = "--time-from takes auto, sidecar, stream or file, not '" + source + "'";
  }

  void SetOnError(const std::string& policy) {
    CommandLine& line = result_.commandLine;
    // Set even for a bad policy, so a value the user gave can be told from the default Abort.
    line.onErrorGiven = true;
    if (policy == "ask") line.onError = OnError::Ask;
    else if (policy == "abort") line.onError = OnError::Abort;
    else if (policy == "ignore") line.onError = OnError::Ignore;
    else error_ = "--on-error takes ask, abort or ignore, not '" + policy + "'";
  }

  // Only a reference is held, so the Arguments must outlive the Parser. ParseCommandLine keeps
  // both within one call.
  const Arguments& arguments_;
  std::string error_;
  std::optional<std::string> targetExtension_;
  bool dateFoldersWithoutLayout_ = false;
  // Declared after the other members, so it is built last. Its defaults are "mpg" for both
  // extensions.
  ParseResult result_ = WithDefaultExtensions();

  static ParseResult WithDefaultExtensions() {
    ParseResult result;
    // toExtension is replaced in Run by -t's value or by fromExtension. This default matters only
    // to a result read before Run has finished.
    result.commandLine.options.fromExtension = result.commandLine.options.toExtension = "mpg";
    return result;
  }
};

}  // namespace

ParseResult ParseCommandLine(const Arguments& arguments) { return Parser(arguments).Run(); }

ParseResult ParseCommandLine(const std::vector<std::string>& arguments) {
  // The Arguments that ReadArguments returns live until the end of this statement, which is long
  // enough for the Parser that refers to them.
  return ParseCommandLine(ReadArguments(arguments));
}

// Why an extension cannot be one (a copy's name would leave its folder, or
// hold a wildcard or a line break); empty when it can.
std::string ExtensionFault(const std::string& extension, const char* role) {
  // Checks run in order: separators and NUL, then wildcards, then control bytes. A NUL is below
  // 0x20 but is reported as a separator because it is checked first. For example, "mp\tg" holds a
  // control character. Bytes from 0x80 up pass.
  const std::string quoted = std::string(role) + " '" + extension + "'";
  if (Holds(extension, kFolderSeparators) || extension.find('\0') != std::string::npos) {
    return quoted + " holds a folder separator";
  }
  if (Holds(extension, kWildcards)) return quoted + " holds a wildcard ('*' or '?')";
  for (const char c : extension) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return quoted + " holds a control character";
  }
  return "";
}

}  // namespace vidmend::cli
