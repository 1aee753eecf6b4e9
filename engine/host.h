// The host as the copy engine sees it: folders, files, file times, local time,
// the user's answers and the status line. The engine holds no global host; every
// pass gets one passed in, so tests can replace it with a fake that fails on cue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "calendar_time.h"

namespace vidmend {

// The host's code for the last failure: errno on POSIX, GetLastError() on Windows.
using ErrorCode = unsigned long;

using SearchHandle = std::intptr_t;
using FileHandle = std::intptr_t;
inline constexpr std::intptr_t kInvalidHandle = -1;

// What a directory entry is, as the host tells it without opening it; links
// are followed.
enum class EntryKind {
  File,     // a regular file: the only kind a pass ever opens
  Folder,   // a folder that can hold files
  Special,  // a FIFO, device, socket and the like: never opened
  Virtual,  // a folder of a file system that holds no files (proc, sysfs, ...)
  Unknown,  // the host could not tell (a dangling link, say)
};

// One entry delivered by a directory search.
struct FindEntry {
  std::string name;  // no folder
  // The creation time as the host counts it; only LocalTime() interprets it.
  // Empty when the host cannot express the time.
  std::optional<std::int64_t> timeCreate;
  EntryKind kind = EntryKind::Unknown;
  std::uint64_t size = 0;  // bytes, for a File
  // For Unknown: why the entry could not be examined (EIO, EACCES, a path too
  // long); 0 where it leads nowhere (a dangling link) and so holds nothing.
  ErrorCode examineError = 0;
  // Why the time could not be read; 0 where it was, or where the host has none.
  ErrorCode timeError = 0;
  // The host's id of the file the search saw; empty where it cannot tell.
  std::string fileId{};
};

// A file's creation time, carried unchanged from a source to its copy. The
// units are the host's; a host that counts seconds keeps their fraction apart.
struct FileTime {
  std::int64_t value = 0;
  std::uint32_t nanoseconds = 0;
};

// What became of a creation time set on a copy.
enum class TimeSetResult {
  Set,
  Failed,       // the host refused; LastError() says why
  NotStorable,  // the copy's file system cannot hold that time: the copy keeps
                // a time of its own, never a changed one
};

// Files, folders and times. Every call that can fail returns false or
// kInvalidHandle and leaves its reason in LastError().
class FileHost {
 public:
  virtual ~FileHost() = default;

  // The character that ends a folder path and separates names.
  virtual char Separator() const = 0;

  // pattern is a folder path followed by "*" or "*." + extension. Extensions
  // match without regard to case. Returns kInvalidHandle when nothing matches
  // (LastError() 0) or the folder cannot be listed (LastError() the reason);
  // otherwise fills the first entry.
  virtual SearchHandle FindFirst(const std::string& pattern, FindEntry& entry) = 0;
  // Fills the next entry; false when there is none (LastError() 0) or the
  // listing failed part-way (LastError() the reason).
  virtual bool FindNext(SearchHandle search, FindEntry& entry) = 0;
  virtual void FindClose(SearchHandle search) = 0;

  // Opens an existing file for reading, others may read too. A folder fails.
  virtual FileHandle OpenSource(const std::string& path) = 0;
  // True where the open source is the file that a search delivered as entry,
  // of the size it saw; false, with the code of a changed file, where another
  // file took its name or it changed in between. A host that cannot tell
  // says true.
  virtual bool IsFoundFile(FileHandle source, const FindEntry& entry) {
    (void)source;
    (void)entry;
    return true;
  }
  // Starts a copy that will bear the name path once committed. With overwrite
  // clear it fails where path exists; with it set, an existing file is replaced at
  // commit, but a folder, or a file the user may not write, fails here already.
  // It fails where path is a source that is open right now.
  virtual FileHandle CreateTarget(const std::string& path, bool overwrite) = 0;
  // False, with the host's invalid-name code, where name cannot be one file's
  // name in a folder (it holds a separator, say).
  virtual bool IsValidName(const std::string& name) = 0;

  // Reads up to capacity bytes; count 0 with true at the end of the file. A
  // source whose size or modification time changed since it was opened (or
  // rewound) fails at its end instead: it was not read as one whole.
  virtual bool Read(FileHandle file, void* buffer, std::size_t capacity,
                    std::size_t& count) = 0;
  // Moves a source back to its first byte.
  virtual bool Rewind(FileHandle file) = 0;
  // The size of an open file, where the host can tell it without reading;
  // empty where it cannot.
  virtual std::optional<std::uint64_t> SizeOf(FileHandle file) {
    (void)file;
    return std::nullopt;
  }
  // Writes all of count bytes, or fails.
  virtual bool Write(FileHandle file, const void* data, std::size_t count) = 0;
  // Puts what was written to a copy not yet committed on disk and drops it
  // from the caches, so that ReadBack reads it from the storage.
  virtual bool FlushTarget(FileHandle target) = 0;
  // Reads up to capacity bytes of an uncommitted copy, from offset; count 0
  // with true at its end.
  virtual bool ReadBack(FileHandle target, std::uint64_t offset, void* buffer,
                        std::size_t capacity, std::size_t& count) = 0;
  // The code with which a copy that reads back other than written is reported.
  virtual ErrorCode DataErrorCode() const = 0;

  // Puts the written copy on disk and under its name, with the rule of
  // CreateTarget's overwrite. Until then no file bears the name because of it;
  // after a failure none does either, save a copy that replaced a file (a
  // Retry replaces it again).
  virtual bool CommitTarget(FileHandle target) = 0;

  virtual bool GetCreationTime(FileHandle file, FileTime& time) = 0;
  virtual TimeSetResult SetCreationTime(FileHandle file, const FileTime& time) = 0;

  // Closes a source, or a target: one never committed is removed without trace.
  virtual void CloseFile(FileHandle file) = 0;

  virtual ErrorCode LastError() const = 0;
  // The system's words for code ("Not a directory").
  virtual std::string ErrorText(ErrorCode code) const = 0;
  // True where code says that a file of the name exists already.
  virtual bool IsNameTaken(ErrorCode code) const = 0;

  // Calendar fields of a FindEntry::timeCreate; empty where it has none.
  virtual std::optional<CalendarTime> LocalTime(std::int64_t timeCreate) const = 0;
  // The creation time of a file made here whose LocalTime reads back as the
  // wall-clock fields local: the inverse of the reading of a search. False
  // with the reason where the host cannot express it.
  virtual bool FileTimeOfWallClock(const CalendarTime& local, FileTime& time) = 0;

  // Creates one folder and puts its entry on disk, so that it outlives a power
  // cut with the copies put into it. True where the folder stands afterwards,
  // made now or before; false with the reason.
  virtual bool MakeDirectory(const std::string& path) = 0;

  // Removes what runs that were killed left below folder (temporary files of
  // their copies that no live run holds). A pass calls it before its first
  // copy into folder and after its last. False, with the reason, where some of
  // it stays that no live run holds (it could not be looked at or removed).
  virtual bool RemoveLeftovers(const std::string& folder) {
    (void)folder;
    return true;
  }
  // What the last RemoveLeftovers met in the places of the pass's own hidden
  // files that is no file of its own to remove (a link, a pipe, a folder, a
  // file of another user), each in words with its path: never removed.
  virtual std::vector<std::string> NotOurLeftovers() { return {}; }

  // Identity of a file or folder, the same for every path that reaches it
  // (links included); empty when it does not exist or cannot be told.
  virtual std::string Identity(const std::string& path) = 0;
  // The volume that holds path where it is a camera's card (a file system
  // that keeps local wall-clock stamps: FAT, exFAT), the same for every path
  // on it; empty for any other file system or where it cannot be told.
  virtual std::string CardVolume(const std::string& path) {
    (void)path;
    return {};
  }
  // The folder at the root of the card that holds path, ending in the
  // separator; empty where CardVolume tells no card.
  virtual std::string CardRoot(const std::string& path) {
    (void)path;
    return {};
  }
  // True where the name path is itself a link to a file elsewhere, which holds
  // no bytes of its own. A host without such links says false.
  virtual bool IsLink(const std::string& path) {
    (void)path;
    return false;
  }

  // True where Write, FlushTarget and ReadBack of different open targets may
  // run at once, each on a thread of its own whose LastError() tells its own
  // failures. A host that says false gets every call on the pass's thread.
  virtual bool WritesOnThreads() const { return false; }
};

// Ids of the two status labels of the main dialog.
inline constexpr int kStatusTargetLabel = 1006;  // IDC_STATUS_TARGET
inline constexpr int kStatusSourceLabel = 1007;  // IDC_STATUS_SOURCE

// Answers of an Abort / Retry / Ignore question, numbered as the message box's.
enum class PromptAnswer { Abort = 3, Retry = 4, Ignore = 5 };

// What became of one entry of a pass.
enum class FileOutcome { Copied, Skipped, Aborted };

// What became of a recording in one destination of its pass.
enum class CopyState {
  Made,          // copied by this pass
  AlreadyThere,  // a copy stood there already, byte for byte
  Missing,       // the destination lacks it (a failure, Ignore, Abort)
};

struct DestinationCopy {
  std::string folder;      // the destination folder, ending in the separator
  std::string targetPath;  // empty where the copy got no name
  CopyState state = CopyState::Missing;
  bool creationTimeSet = false;  // of a copy made
  // Made and read back from the storage as written, or found there already
  // (that comparison read it).
  bool readBack = false;
};

// What a pass tells its front end about one source file.
struct FileReport {
  std::string sourcePath;
  // The files of a shot that the camera split across them, sourcePath the
  // first, joined in this order into one copy; empty for a single file.
  std::vector<std::string> joinedParts;
  std::string targetPath;  // empty when the file was skipped before naming
  FileOutcome outcome = FileOutcome::Copied;
  std::uint64_t bytes = 0;
  std::uint64_t corrected720 = 0;        // display 720 -> 704
  std::uint64_t corrected540Aspect = 0;  // display 540 -> 704, aspect 4:3 -> 16:9
  std::uint64_t corrected540 = 0;        // display 540 -> 704, aspect left alone
  std::uint64_t aspectHeadersSet = 0;    // sequence headers whose aspect was set
  // The aspect ("16:9") its sequence headers are set to, where they are; a
  // dry run, which reads no recording, tells it in place of aspectNote.
  std::string aspectSetTo;
  bool creationTimeSet = false;
  // Where the copy's time came from, where the user is to know it ("time
  // from MOV001.MOI; file time differs by 3 days"), and what became of the
  // aspect of its sequence headers ("aspect 4:3->16:9 in 37 headers").
  std::string timeNote;
  std::string aspectNote;
  std::string hash;       // of the copy's bytes, where asked for (CopyChecks)
  bool verified = false;  // read back from the storage and found as written
  // Per destination, the target folder first. The fields above tell of the
  // copy in the target folder.
  std::vector<DestinationCopy> copies;
};

// The user: Abort / Retry / Ignore questions and the status line.
class UserHost {
 public:
  virtual ~UserHost() = default;

  // A question with the caption "Warning", a question-mark icon, the buttons
  // Abort, Retry and Ignore with Abort the default, and no owner window.
  virtual PromptAnswer AskAbortRetryIgnore(const std::string& text) = 0;
  // Sets a status label; the text shows at once, even while the pass runs.
  virtual void SetStatusLabel(int labelId, const std::string& text) = 0;

  // Called once for every entry that the pass took up, however it ended (save
  // one already copied).
  virtual void FileFinished(const FileReport& report) { (void)report; }
  // A source whose copy stands at report.targetPath already, byte for byte,
  // so nothing was written: reported instead of FileFinished.
  virtual void AlreadyCopied(const FileReport& report) { (void)report; }
  // A copy has been created and its bytes are about to flow; once per file.
  virtual void CopyStarted(const std::string& sourcePath, const std::string& targetPath) {
    (void)sourcePath;
    (void)targetPath;
  }
  // Bytes written so far to the current copy; called once per chunk.
  virtual void CopyProgress(std::uint64_t bytesSoFar) { (void)bytesSoFar; }

  // An entry that is not a regular file (FIFO, device, socket, ...): passed
  // over without being opened.
  virtual void SpecialFileSkipped(const std::string& path) { (void)path; }
  // A folder that could not be listed, with the host's reason.
  virtual void FolderNotListed(const std::string& path, ErrorCode code) {
    (void)path;
    (void)code;
  }
  // An entry of a folder whose kind could not be examined (so that it may be
  // a sub-folder not walked), with the host's reason.
  virtual void EntryNotExamined(const std::string& path, ErrorCode code) {
    (void)path;
    (void)code;
  }
  // What a pass left below the target folder at its end, as RemoveLeftovers
  // says, with the host's reason: the next run into the folder removes it.
  virtual void LeftoversNotRemoved(const std::string& folder, ErrorCode code) {
    (void)folder;
    (void)code;
  }
  // Something in the place of the pass's own hidden files below the target
  // folder that is not its to remove (what, as NotOurLeftovers words it):
  // told once per pass, for the user to remove by hand.
  virtual void NotOurLeftover(const std::string& what) { (void)what; }
  // A source that is the very file of one copied before in this pass, reached
  // through another name (a hard link): passed over, as it is copied already.
  virtual void SameRecordingSkipped(const std::string& path, const std::string& copiedPath) {
    (void)path;
    (void)copiedPath;
  }
  // True once the user asked the run to stop (a signal, say): the pass ends as
  // at Abort, asking nothing more and leaving no unfinished copy behind.
  virtual bool StopRequested() { return false; }
};

struct Host {
  FileHost& files;
  UserHost& user;
};

}  // namespace vidmend
