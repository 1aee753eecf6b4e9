/*
 * Gathers the engine's reports during a pass into one PassRecord and keeps a running byte total
 * for progress. BeginRecord resets everything and must come first; for each file CopyStarted, any
 * number of CopyProgress calls and then FileFinished are expected in that order. A file's bytes
 * move from the current-file counter into the finished total only at FileFinished. HasSubFolder is
 * a separate check of the source folder.
 */
#include "pass_recorder.h"

void PassRecorder::BeginRecord(const vidmend::CopyOptions& options, std::uint64_t files,
                               std::uint64_t bytes) {
  // A fresh record clears the lists left by an earlier pass of the same recorder.
  m_record = PassRecord{};
  m_record.sourceFolder = options.fromDirectory;
  m_record.targetFolder = options.toDirectory;
  m_record.extension = options.fromExtension;
  m_record.recursive = options.copyFromSubDirs;
  m_record.filesPlanned = files;
  m_record.bytesPlanned = bytes;
  m_bytesOfFinishedFiles = 0;
  m_bytesOfCurrentFile = 0;
}

void PassRecorder::FileFinished(const vidmend::FileReport& report) {
  switch (report.outcome) {
    case vidmend::FileOutcome::Copied:
      m_record.copied.push_back(report.sourcePath);
      // A copy without its recording time still counts as copied; its target path is listed as
      // well.
      if (!report.creationTimeSet) m_record.withoutTime.push_back(report.targetPath);
      break;
    case vidmend::FileOutcome::Skipped:
      m_record.skipped.push_back(report.sourcePath);
      break;
    case vidmend::FileOutcome::Aborted:
      m_record.stoppedAt = report.sourcePath;
      m_record.completed = false;
      break;
  }
  // The file's last reported progress joins the finished total whatever its outcome; a file that
  // reported no progress adds nothing.
  m_bytesOfFinishedFiles += m_bytesOfCurrentFile;
  m_bytesOfCurrentFile = 0;
  m_record.bytesDone = m_bytesOfFinishedFiles;
}

void PassRecorder::CopyStarted(const std::string& sourcePath, const std::string& targetPath) {
  (void)sourcePath;
  (void)targetPath;
  // fileNumber counts copies started, so it is 1 during the first file.
  ++m_record.fileNumber;
  m_bytesOfCurrentFile = 0;
}

void PassRecorder::CopyProgress(std::uint64_t bytesSoFar) {
  m_bytesOfCurrentFile = bytesSoFar;
  // bytesSoFar is the file's total so far, not an increment, so it replaces the current-file count
  // rather than adding to it.
  m_record.bytesDone = m_bytesOfFinishedFiles + bytesSoFar;
}

void PassRecorder::SpecialFileSkipped(const std::string& path) { NoteSkipped(path); }

void PassRecorder::FolderNotListed(const std::string& path, vidmend::ErrorCode code) {
  m_record.foldersNotRead.emplace_back(path, code);
}

void PassRecorder::EntryNotExamined(const std::string& path, vidmend::ErrorCode code) {
  m_record.notExamined.emplace_back(path, code);
}

void PassRecorder::LeftoversNotRemoved(const std::string& folder, vidmend::ErrorCode code) {
  // Emplacing into an optional that already holds a value replaces it, so only the last folder
  // reported is kept.
  m_record.leftovers.emplace(folder, code);
}

void PassRecorder::NotOurLeftover(const std::string& what) { m_record.notOurs.push_back(what); }

void PassRecorder::NoteSkipped(const std::string& path) { m_record.skipped.push_back(path); }

bool HasSubFolder(vidmend::FileHost& files, const std::string& folder) {
  vidmend::FindEntry entry;
  // The folder must end in the separator for this pattern to list its contents.
  const vidmend::SearchHandle search = files.FindFirst(folder + "*", entry);
  if (search == vidmend::kInvalidHandle) return false;
  bool found = false;
  do {
    // Names starting with a full stop are passed over, which also excludes the "." and ".."
    // entries; the loop ends at the first qualifying folder.
    found = entry.kind == vidmend::EntryKind::Folder && !entry.name.empty() && entry.name[0] != '.';
  } while (!found && files.FindNext(search, entry));
  files.FindClose(search);
  return found;
}
