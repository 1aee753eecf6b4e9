// The dialog program's command line: vidmend [FOLDER], --help, --version.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host.h"

struct StartArguments {
  enum class Action { OpenDialog, ShowHelp, ShowVersion, RefuseUsage };
  Action action = Action::OpenDialog;
  std::string folder;  // the source folder to open with; empty for the stored one
  std::string error;   // with RefuseUsage: one line, without the program's name
};

inline constexpr int kUsageExitCode = 2;

// The text of --help.
extern const char kStartUsage[];

// arguments without the program's name. A folder is a path, or a file:// URI
// of this computer, given with separator as the host's.
StartArguments ParseStartArguments(const std::vector<std::string>& arguments, char separator);

// The local path of a file:// URI, or nothing where it names another computer
// or holds a broken escape.
std::optional<std::string> LocalPathOfFileUri(const std::string& uri, char separator);

// What the dialog's source fields become for the folder it is started with.
// A card's root gives the folder of its recordings, their extension and the
// sub-folder box as that card needs them; any other folder is taken as it is,
// with the other fields as the user left them.
struct StartFields {
  std::string fromDirectory;
  std::optional<std::string> fromExtension;  // empty: as the user left it
  std::optional<bool> copyFromSubDirs;       // empty: as the user left it
};

StartFields FieldsForStartFolder(vidmend::FileHost& files, const std::string& folder);
