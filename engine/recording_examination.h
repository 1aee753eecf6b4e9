// The examination (or repair) of the recordings named on a command line:
// files as named, folders by the walk of the copy pass.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "formats/display_ratio.h"
#include "host.h"
#include "recording_files.h"
#include "recording_repair.h"

namespace vidmend {

struct ExaminationRequest {
  std::vector<std::string> paths;  // files (any extension) and folders
  std::string extension = "mpg";   // files taken from folders, any case
  bool recursive = false;          // also from sub-folders
  RepairMode mode = RepairMode::Check;
  // The aspect every sequence header is set to; empty: the one each
  // recording's sidecar tells, where it has a valid one.
  std::optional<DisplayAspect> forcedAspect;
};

class ExaminationListener {
 public:
  virtual ~ExaminationListener() = default;
  // Once for every file examined, and once with an Error for every path or
  // folder that could not be looked into. A file is examined once however
  // many of its names are met.
  virtual void FileExamined(const RecordingReport& report) = 0;
  // A FIFO, device, socket and the like in a folder, passed over unopened.
  virtual void SpecialFileSkipped(const std::string& path) { (void)path; }
  // A record of times in a folder walked whose recording is gone (path the
  // record's), and what became of it: "--repair drops it", "dropped", or why
  // it was not; stays true where a repair left it.
  virtual void OrphanRecord(const std::string& path, const std::string& fate, bool stays) {
    (void)path;
    (void)fate;
    (void)stays;
  }
  // Asked before each file and each chunk of one; true ends the run there.
  virtual bool StopRequested() { return false; }
};

// False when the listener stopped the run.
bool ExamineRecordings(FileHost& folders, RecordingFiles& files,
                       const ExaminationRequest& request, ExaminationListener& listener);

}  // namespace vidmend
