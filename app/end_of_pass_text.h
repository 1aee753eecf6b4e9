// The box at the end of a copy pass: "Done" only when every file found was
// copied with its recording time; otherwise what happened, in plain words,
// most important first.
#pragma once

#include <string>

#include "pass_recorder.h"

inline constexpr char kPassCompleteCaption[] = "Copying Complete";
inline constexpr char kPassStoppedCaption[] = "Copying Stopped";
inline constexpr char kPassDoneText[] = "Done";
inline constexpr char kEveryRecordingReadBack[] =
    "Every recording was read back from the target folder and is identical.";
inline constexpr char kNotEveryRecordingReadBack[] =
    "Do not format the card yet: not every recording was copied and read back.";
inline constexpr char kCardCanBeFormatted[] = "The card can be formatted.";
inline constexpr char kTargetOnTheCard[] =
    "Do not format the card: the target folder is on the card itself.";

struct EndOfPassBox {
  std::string text;
  std::string caption;
  bool warning = false;  // false only for "Done"
};

// How the host words its error codes.
struct ErrorWording {
  bool (*isNotFound)(vidmend::ErrorCode code);
  std::string (*describe)(vidmend::ErrorCode code);
};

EndOfPassBox DescribePass(const PassRecord& record, const ErrorWording& errors);

// The box before a pass whose target folder cannot take copies (code, from
// its listing): "The folder /media/backup/videos/ does not exist. Nothing was
// copied." somethingElseThere: a file stands at its name.
std::string TargetFolderText(const std::string& folder, vidmend::ErrorCode code,
                             bool somethingElseThere, const ErrorWording& errors);

// The first line of a box's text, for a notification.
std::string FirstLine(const std::string& text);
