#include "command_line.h"

#include <cctype>
#include <map>
#include <optional>

namespace vidmend::cli {

const char kUsage[] =
    "Usage: vidmend-cli [OPTIONS] SOURCE_DIR TARGET_DIR\n"
    "       vidmend-cli --check  [-r] [-e EXT] [--json] PATH...\n"
    "       vidmend-cli --repair [-r] [-e EXT] [--json] [-n] PATH...\n"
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
    "      --on-error=ask|abort|ignore\n"
    "                               what to do when a file fails (default: ask on a\n"
    "                               terminal, abort otherwise)\n"
    "  -n, --dry-run                print what would be copied where; write nothing\n"
    "      --verify                 read each copy back from the disk before it gets\n"
    "                               its name; a copy that differs is a failed write\n"
    "      --checksums FILE         append a line 'HASH  PATH' (XXH3-128, as xxh128sum\n"
    "                               writes them) for every copy made; check them later\n"
    "                               with: cd TARGET_DIR && xxh128sum -c FILE\n"
    "      --progress, --no-progress\n"
    "                               show or hide the progress line (default: shown on\n"
    "                               a terminal, unless -q)\n"
    "  -q, --quiet                  print only questions and errors\n"
    "  -h, --help                   show this text\n"
    "  -V, --version                show the version\n"
    "\n"
    "Exit status: 0 all copied (or copied already); 1 aborted; 2 bad usage; 3\n"
    "finished, but some files or folders were skipped or a copy kept without its\n"
    "recording time; 4 the output could not be written (a full disk, say); 128+N\n"
    "stopped by signal N (130 for Ctrl+C), with its unfinished copy removed.\n"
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
  static const std::map<std::string, DateFolderFormat> layouts = {
      {"yyyy-mm-dd", kDateYearMonthDay}, {"1", kDateYearMonthDay},
      {"dd-mm-yyyy", kDateDayMonthYear}, {"2", kDateDayMonthYear},
      {"mm-dd-yyyy", kDateMonthDayYear}, {"3", kDateMonthDayYear},
      {"yyyymmdd", kDateCompact},        {"4", kDateCompact}};
  auto it = layouts.find(text);
  return it == layouts.end() ? 0 : it->second;
}

namespace {

std::string WithoutLeadingDot(const std::string& extension) {
  return !extension.empty() && extension[0] == '.' ? extension.substr(1) : extension;
}

#ifdef _WIN32
constexpr char kFolderSeparators[] = "/\\:";
#else
constexpr char kFolderSeparators[] = "/";
#endif
constexpr char kWildcards[] = "*?";

bool Holds(const std::string& text, const char* characters) {
  return text.find_first_of(characters) != std::string::npos;
}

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
  for (const std::string& extension : {options.fromExtension, options.toExtension}) {
    if (EndsInExtension(list, extension)) {
      return "the checksum list '" + list + "' ends in ." + extension +
             ", as the recordings and their copies do; give it another name";
    }
  }
  return "";
}

// Why an extension cannot be one (a copy's name would leave its folder, or
// hold a wildcard or a line break); empty when it can.
std::string ExtensionFault(const std::string& extension, const char* role) {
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

class Parser {
 public:
  explicit Parser(const std::vector<std::string>& arguments) : args_(arguments) {}

  ParseResult Run() {
    std::vector<std::string> folders;
    std::optional<std::string> targetExtension;
    bool optionsEnded = false;
    for (index_ = 0; index_ < args_.size() && error_.empty(); ++index_) {
      const std::string& arg = args_[index_];
      if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
        folders.push_back(arg);
      } else if (arg == "--") {
        optionsEnded = true;
      } else if (arg.rfind("--", 0) == 0) {
        LongOption(arg.substr(2), targetExtension);
      } else {
        ShortOptions(arg, targetExtension);
      }
    }
    CommandLine& line = result_.commandLine;
    line.options.toExtension = targetExtension.value_or(line.options.fromExtension);
    line.checks.hash = !line.checksumsFile.empty();
    if (error_.empty() && !line.help && !line.version) {
      if (folders.size() != 2) {
        error_ = folders.size() < 2 ? "a source and a target folder are needed"
                 : layoutAsWord_ ? "a date-folder layout attaches with '=': --date-folders=" +
                                       *layoutAsWord_ + " or -d" + *layoutAsWord_
                                 : "too many folders: '" + folders[2] + "'";
      } else if (folders[0].empty() || folders[1].empty()) {
        error_ = "a folder name is empty";
      } else if (line.options.keepBoth && line.options.overwrite) {
        error_ = "--keep-both and --overwrite (-f) exclude each other";
      } else if (line.options.fromExtension.empty()) {
        error_ = "the extension of the files to copy is empty";
      } else if (line.options.toExtension.empty()) {
        error_ = "the extension of the copies is empty";
      } else {
        error_ = ExtensionFault(line.options.fromExtension, "the extension of the files to copy");
        if (error_.empty()) {
          error_ = ExtensionFault(line.options.toExtension, "the extension of the copies");
        }
        if (error_.empty() && !line.checksumsFile.empty()) {
          error_ = ChecksumListFault(line.options, line.checksumsFile);
        }
        line.options.fromDirectory = folders[0];
        line.options.toDirectory = folders[1];
      }
    }
    result_.error = error_;
    return result_;
  }

 private:
  // The value of an option that takes one: attached, or the next argument.
  std::optional<std::string> Value(const std::string& name,
                                   const std::optional<std::string>& attached) {
    if (attached) return attached;
    if (index_ + 1 < args_.size()) return args_[++index_];
    error_ = "option " + name + " needs a value";
    return std::nullopt;
  }

  void SetDateFolders(const std::optional<std::string>& layout) {
    // "-d 2": the layout was meant, but only an attached one counts.
    if (!layout && index_ + 1 < args_.size() && ParseDateFolderLayout(args_[index_ + 1]) != 0) {
      layoutAsWord_ = args_[index_ + 1];
    }
    CopyOptions& options = result_.commandLine.options;
    options.createSubDirs = true;
    options.dateFormat = layout ? ParseDateFolderLayout(*layout) : kDateYearMonthDay;
    if (options.dateFormat == 0) error_ = "unknown date-folder layout '" + *layout + "'";
  }

  void SetOnError(const std::string& policy) {
    CommandLine& line = result_.commandLine;
    line.onErrorGiven = true;
    if (policy == "ask") line.onError = OnError::Ask;
    else if (policy == "abort") line.onError = OnError::Abort;
    else if (policy == "ignore") line.onError = OnError::Ignore;
    else error_ = "--on-error takes ask, abort or ignore, not '" + policy + "'";
  }

  void LongOption(const std::string& text, std::optional<std::string>& targetExtension) {
    const std::size_t equals = text.find('=');
    const std::string name = text.substr(0, equals);
    std::optional<std::string> attached;
    if (equals != std::string::npos) attached = text.substr(equals + 1);
    CommandLine& line = result_.commandLine;
    const auto flag = [&](bool& value) {
      if (attached) error_ = "option --" + name + " takes no value";
      value = true;
    };
    if (name == "extension") {
      if (auto v = Value("--extension", attached)) line.options.fromExtension = WithoutLeadingDot(*v);
    } else if (name == "target-extension") {
      if (auto v = Value("--target-extension", attached)) targetExtension = WithoutLeadingDot(*v);
    } else if (name == "date-folders") {
      SetDateFolders(attached);
    } else if (name == "on-error") {
      if (auto v = Value("--on-error", attached)) SetOnError(*v);
    } else if (name == "checksums") {
      if (auto v = Value("--checksums", attached)) {
        line.checksumsFile = *v;
        if (v->empty()) error_ = "the checksum list's name is empty";
      }
    } else if (name == "verify") {
      flag(line.checks.verify);
    } else if (name == "progress" || name == "no-progress") {
      bool given = false;
      flag(given);
      line.progress = name == "progress" ? Progress::Shown : Progress::Hidden;
    } else if (name == "recursive") {
      flag(line.options.copyFromSubDirs);
    } else if (name == "overwrite") {
      flag(line.options.overwrite);
    } else if (name == "keep-both") {
      flag(line.options.keepBoth);
    } else if (name == "dry-run") {
      flag(line.dryRun);
    } else if (name == "quiet") {
      flag(line.quiet);
    } else if (name == "help") {
      flag(line.help);
    } else if (name == "version") {
      flag(line.version);
    } else {
      error_ = "unknown option --" + name;
    }
  }

  void ShortOptions(const std::string& arg, std::optional<std::string>& targetExtension) {
    CommandLine& line = result_.commandLine;
    for (std::size_t i = 1; i < arg.size() && error_.empty(); ++i) {
      const char c = arg[i];
      const std::string rest = arg.substr(i + 1);
      const std::optional<std::string> attached =
          rest.empty() ? std::nullopt : std::optional<std::string>(rest);
      switch (c) {
        case 'e':
          if (auto v = Value("-e", attached)) line.options.fromExtension = WithoutLeadingDot(*v);
          return;
        case 't':
          if (auto v = Value("-t", attached)) targetExtension = WithoutLeadingDot(*v);
          return;
        case 'd':
          SetDateFolders(attached);
          return;
        case 'r': line.options.copyFromSubDirs = true; break;
        case 'f': line.options.overwrite = true; break;
        case 'n': line.dryRun = true; break;
        case 'q': line.quiet = true; break;
        case 'h': line.help = true; break;
        case 'V': line.version = true; break;
        default: error_ = std::string("unknown option -") + c;
      }
    }
  }

  const std::vector<std::string>& args_;
  std::size_t index_ = 0;
  std::string error_;
  std::optional<std::string> layoutAsWord_;  // a layout given as the next word
  ParseResult result_ = WithDefaultExtensions();

  static ParseResult WithDefaultExtensions() {
    ParseResult result;
    result.commandLine.options.fromExtension = result.commandLine.options.toExtension = "mpg";
    return result;
  }
};

}  // namespace

ParseResult ParseCommandLine(const std::vector<std::string>& arguments) {
  return Parser(arguments).Run();
}

}  // namespace vidmend::cli
