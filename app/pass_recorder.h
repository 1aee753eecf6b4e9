// What a copy pass did, as the engine reports it to its front end: the facts
// from which the dialog's end-of-pass box and its progress are made.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host.h"
#include "vidmend.h"

struct PassRecord {
  // The pass's inputs that its report speaks of.
  std::string sourceFolder;
  std::string targetFolder;
  std::string extension;
  bool recursive = false;

  // Known before the pass: the files and bytes it will take.
  std::uint64_t filesPlanned = 0;
  std::uint64_t bytesPlanned = 0;

  std::vector<std::string> copied;       // source paths
  std::vector<std::string> skipped;      // source paths: Ignore answers, special files, refused names
  std::vector<std::string> withoutTime;  // target paths of copies kept without their recording time
  std::vector<std::pair<std::string, vidmend::ErrorCode>> foldersNotRead;
  // Entries whose kind could not be examined: each may be a sub-folder not walked.
  std::vector<std::pair<std::string, vidmend::ErrorCode>> notExamined;
  // The target folder, where temporary files stay below it for the next run.
  std::optional<std::pair<std::string, vidmend::ErrorCode>> leftovers;
  // What stands where Vidmend keeps its own hidden files but is not its own,
  // in words: for the user to remove by hand.
  std::vector<std::string> notOurs;
  std::optional<std::string> stoppedAt;  // the source at which the user chose Abort
  bool completed = true;                 // false when the pass ended at an Abort

  // Whether the source folder holds a sub-folder; asked only where the report
  // needs it (nothing found in a pass that did not search them).
  bool sourceHasSubFolder = false;

  // Progress of the pass as it runs.
  std::uint64_t fileNumber = 0;   // of the copy under way, from 1
  std::uint64_t bytesDone = 0;    // of the finished files and the one under way
};

// The reports of a pass gathered into a PassRecord. The questions and the
// status line are the front end's own.
class PassRecorder : public vidmend::UserHost {
 public:
  // Starts a record of a pass with options, whose files and bytes are planned.
  void BeginRecord(const vidmend::CopyOptions& options, std::uint64_t files,
                   std::uint64_t bytes);
  const PassRecord& Record() const { return m_record; }
  PassRecord& Record() { return m_record; }

  void FileFinished(const vidmend::FileReport& report) override;
  void CopyStarted(const std::string& sourcePath, const std::string& targetPath) override;
  void CopyProgress(std::uint64_t bytesSoFar) override;
  void SpecialFileSkipped(const std::string& path) override;
  void FolderNotListed(const std::string& path, vidmend::ErrorCode code) override;
  void EntryNotExamined(const std::string& path, vidmend::ErrorCode code) override;
  void LeftoversNotRemoved(const std::string& folder, vidmend::ErrorCode code) override;
  void NotOurLeftover(const std::string& what) override;
  // A recording reached again through another name is copied already: the
  // default, nothing to record, stays.

  // An entry that the pass passed over for a reason of its own.
  void NoteSkipped(const std::string& path);

 private:
  PassRecord m_record;
  std::uint64_t m_bytesOfFinishedFiles = 0;
  std::uint64_t m_bytesOfCurrentFile = 0;
};

// Whether the folder (ending in the host's separator) holds a sub-folder whose
// name does not begin with a full stop.
bool HasSubFolder(vidmend::FileHost& files, const std::string& folder);
