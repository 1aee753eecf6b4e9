#include "start_arguments.h"

#include <cctype>

#include "card_layout.h"

const char kStartUsage[] =
    "Usage: vidmend [FOLDER]\n"
    "Copies camcorder recordings from a card to a folder of videos, named after\n"
    "their recording time.\n"
    "\n"
    "  FOLDER         the folder to copy from (a path or a file:// address); it takes\n"
    "                 the place of the stored one in the dialog; a camcorder card's\n"
    "                 root gives the folder of its recordings and their extension\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "vidmend-cli copies from the command line, and without a display.\n";

namespace {

constexpr char kFileScheme[] = "file://";

// Gives the value of one hex digit in either case, or -1, which LocalPathOfFileUri takes as a
// broken escape.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only text is lowered, so start must be given in lower case, as kFileScheme and "localhost" are.
bool StartsWithNoCase(const std::string& text, const std::string& start) {
  if (text.size() < start.size()) return false;
  for (std::size_t i = 0; i < start.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != start[i]) return false;
  }
  return true;
}

// A lone "-" is not an option, so it is kept as a folder.
bool IsOption(const std::string& argument) { return argument.size() > 1 && argument[0] == '-'; }

}  // namespace

std::optional<std::string> LocalPathOfFileUri(const std::string& uri, char separator) {
  if (!StartsWithNoCase(uri, kFileScheme)) return std::nullopt;
  const std::string rest = uri.substr(sizeof kFileScheme - 1);
  const std::size_t slash = rest.find('/');
  if (slash == std::string::npos) return std::nullopt;
  const std::string host = rest.substr(0, slash);
  // file://server/share names another computer's file; file://localhost/ this one's.
  const bool local = host.empty() || (host.size() == sizeof "localhost" - 1 &&
                                      StartsWithNoCase(host, "localhost"));
  if (!local) return std::nullopt;

  std::string path;
  for (std::size_t i = slash; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      path += rest[i];
      continue;
    }
    // Both digits must exist and be hex, or the whole URI is refused: "/a%20b" gives "/a b", while
    // a trailing "%2" gives nothing.
    const int high = i + 2 < rest.size() ? HexValue(rest[i + 1]) : -1;
    const int low = i + 2 < rest.size() ? HexValue(rest[i + 2]) : -1;
    if (high < 0 || low < 0) return std::nullopt;
    path += static_cast<char>(high * 16 + low);
    i += 2;
  }
  if (separator != '/') {
    // file:///D:/DCIM names D:\DCIM.
    if (path.size() >= 3 && path[0] == '/' && std::isalpha(static_cast<unsigned char>(path[1])) &&
        path[2] == ':') {
      path.erase(0, 1);
    }
    for (char& c : path) {
      if (c == '/') c = separator;
    }
  }
  return path;
}

StartArguments ParseStartArguments(const std::vector<std::string>& arguments, char separator) {
  StartArguments start;
  const auto refuse = [&](const std::string& error) {
    start.action = StartArguments::Action::RefuseUsage;
    start.error = error;
    return start;
  };
  bool optionsEnded = false;
  std::vector<std::string> folders;
  for (const std::string& argument : arguments) {
    // After "--" every argument is a folder, even "-h".
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && (argument == "-h" || argument == "--help")) {
      start.action = StartArguments::Action::ShowHelp;
    } else if (!optionsEnded && (argument == "-V" || argument == "--version")) {
      // Help wins over version in either order.
      if (start.action != StartArguments::Action::ShowHelp) {
        start.action = StartArguments::Action::ShowVersion;
      }
    } else if (!optionsEnded && IsOption(argument)) {
      // An unknown option refuses at once, even after -h.
      return refuse("unknown option '" + argument + "'");
    } else {
      folders.push_back(argument);
    }
  }
  // Help and version return before the folder checks, so extra folders beside them are not
  // counted.
  if (start.action != StartArguments::Action::OpenDialog) return start;
  if (folders.size() > 1) return refuse("one folder at most");
  if (folders.empty()) return start;

  const std::string& folder = folders.front();
  if (StartsWithNoCase(folder, kFileScheme)) {
    const std::optional<std::string> path = LocalPathOfFileUri(folder, separator);
    if (!path) return refuse("'" + folder + "' is not a folder of this computer");
    start.folder = *path;
  } else {
    start.folder = folder;
  }
  // A Windows command line "D:\" hands over D:" (the backslash escapes the
  // quote); no Windows name holds a quote, so it was the backslash.
  if (separator == '\\' && !start.folder.empty() && start.folder.back() == '"') {
    start.folder.back() = separator;
  }
  // An empty argument "" is refused here.
  if (start.folder.empty()) return refuse("the folder is empty");
  return start;
}

StartFields FieldsForStartFolder(vidmend::FileHost& files, const std::string& folder) {
  StartFields fields;
  fields.fromDirectory = folder;
  const std::optional<vidmend::CardLayout> card = vidmend::FindCardLayout(files, folder);
  // For a folder that is not a card, only fromDirectory is set, so the dialog keeps the user's
  // extension and sub-folder box.
  if (!card) return fields;
  fields.fromDirectory = card->recordingsFolder;
  // An empty card extension leaves the user's extension as it is, while the sub-folder box is set
  // for every card.
  if (!card->extension.empty()) fields.fromExtension = card->extension;
  fields.copyFromSubDirs = card->copyFromSubDirs;
  return fields;
}
