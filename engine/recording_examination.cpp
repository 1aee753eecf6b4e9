#include "recording_examination.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "folder_walk.h"
#include "kept_times.h"
#include "recording_sidecar.h"
#include "vidmend.h"

namespace vidmend {
namespace {

class Examiner : public WalkVisitor {
 public:
  Examiner(FileHost& folders, RecordingFiles& files, const ExaminationRequest& request,
           ExaminationListener& listener)
      : folders_(folders), files_(files), request_(request), listener_(listener),
        stopped_([&listener] { return listener.StopRequested(); }) {}

  bool Path(const std::string& path) {
    // What a path is, is asked once: a look that failed is its error, never
    // taken for a file.
    const EntryKind kind = files_.KindOf(path);
    if (kind == EntryKind::Unknown) {
      listener_.FileExamined(ErrorReport(path, files_.ErrorText(files_.LastError())));
      return !listener_.StopRequested();
    }
    if (kind != EntryKind::Folder) return File(path);
    WalkRules rules;
    rules.extension = request_.extension;
    rules.recursive = request_.recursive;
    return WalkFolders(folders_, WithTrailingSeparator(path, folders_.Separator()), rules, *this);
  }

  bool Entry(const std::string& folder, const FindEntry& entry) override {
    if (entry.kind == EntryKind::Folder) return true;  // a folder named like a recording
    return File(folder + entry.name);
  }
  void SpecialFile(const std::string& path) override { listener_.SpecialFileSkipped(path); }
  void FolderNotListed(const std::string& folder, ErrorCode code) override {
    listener_.FileExamined(ErrorReport(folder, files_.ErrorText(code)));
  }
  void EntryNotExamined(const std::string& path, ErrorCode code) override {
    listener_.FileExamined(ErrorReport(path, files_.ErrorText(code)));
  }
  bool Stopped() override { return listener_.StopRequested(); }
  void FolderWalked(const std::string& folder) override { OrphanRecords(folder); }

 private:
  bool File(const std::string& path) {
    if (listener_.StopRequested()) return false;
    const std::optional<CalendarTime> fileTime = FileTimeOf(path);
    const SidecarFacts facts = SidecarOf(path, fileTime);
    if (auto report =
            ExamineRecording(files_, path, request_.mode, examined_, stopped_, facts.aspect)) {
      report->sidecarAspect = facts.sidecarAspect;
      if (facts.time.fromSidecar) report->sidecarTime = facts.time.time;
      TellStreamClock(facts, *report);
      if (report->sidecarTime || report->streamTime) report->fileTime = fileTime;
      listener_.FileExamined(*report);
    }
    return !listener_.StopRequested();
  }

  // The camera's clock in a transport stream without a valid sidecar, beside
  // the sidecar's notes: a note about the stream's time is the stream's.
  static void TellStreamClock(const SidecarFacts& facts, RecordingReport& report) {
    const bool streamTold = facts.stream && facts.stream->transportStream;
    if (streamTold && facts.stream->clock.valid) {
      report.streamTime = facts.stream->clock.wallClock;
      report.streamZone = facts.stream->clock.zone;
    } else if (streamTold) {
      report.streamNote = facts.stream->clock.problem;
    }
    const bool noteOfStream = streamTold && facts.sidecarName.empty() &&
                              facts.time.note != kSidecarsNotListed;
    if (!noteOfStream) report.sidecarNote = facts.time.note;
  }

  // The folder of path and its name. A path may be typed with '/' where the
  // host's separator is another.
  std::pair<std::string, std::string> FolderAndName(const std::string& path) const {
    const char separator = folders_.Separator();
    const std::size_t cut = path.find_last_of(std::string("/") + separator);
    if (cut == std::string::npos) return {std::string(".") + separator, path};
    return {path.substr(0, cut + 1), path.substr(cut + 1)};
  }

  // What the sidecar beside the recording at path tells.
  SidecarFacts SidecarOf(const std::string& path, const std::optional<CalendarTime>& fileTime) {
    FindEntry entry;
    std::string folder;
    std::tie(folder, entry.name) = FolderAndName(path);
    return sidecars_.Of(folders_, folder, entry, TimeFrom::Auto, request_.forcedAspect, fileTime);
  }

  // The file's own creation time as wall-clock fields, as a search of its
  // very name delivers it; empty where none does.
  std::optional<CalendarTime> FileTimeOf(const std::string& path) {
    const auto [folder, name] = FolderAndName(path);
    FindEntry seen;
    if (!FindEntryNamed(folders_, folder, name, seen) || !seen.timeCreate) return std::nullopt;
    return folders_.LocalTime(*seen.timeCreate);
  }

  // Records of times in folder whose recording is gone: told, and dropped by
  // a repair. A record belongs to whichever name in the folder it is named
  // after in any letter case (a name typed otherwise on a case-blind card).
  void OrphanRecords(const std::string& folder) {
    std::set<std::string> names;
    std::vector<FindEntry> records;
    FindEntry entry;
    const SearchHandle search = folders_.FindFirst(folder + "*", entry);
    if (search == kInvalidHandle) return;
    do {
      if (IsKeptTimesFileName(entry.name)) records.push_back(entry);
      names.insert(LowerCase(KeptTimesFileName(entry.name, std::string(1, folders_.Separator()))));
    } while (folders_.FindNext(search, entry));
    folders_.FindClose(search);
    std::sort(records.begin(), records.end(),
              [](const FindEntry& a, const FindEntry& b) { return a.name < b.name; });
    for (const FindEntry& record : records) {
      if (names.count(LowerCase(record.name))) continue;
      const std::string path = folder + record.name;
      if (record.kind != EntryKind::File || folders_.IsLink(path)) {
        // Never written by a repair, and never removed by one.
        listener_.OrphanRecord(path, "not a regular file: remove it by hand",
                               request_.mode == RepairMode::Repair);
      } else if (request_.mode != RepairMode::Repair) {
        listener_.OrphanRecord(path, "--repair drops it", false);
      } else if (files_.DropRecordFile(path)) {
        listener_.OrphanRecord(path, "dropped", false);
      } else {
        const std::string text = files_.FailureText();
        listener_.OrphanRecord(path,
                               "it could not be dropped: " +
                                   (text.empty() ? files_.ErrorText(files_.LastError()) : text),
                               true);
      }
    }
  }

  FileHost& folders_;
  RecordingFiles& files_;
  const ExaminationRequest& request_;
  ExaminationListener& listener_;
  ExaminedFiles examined_;
  StopCheck stopped_;
  PassSidecars sidecars_;
};

}  // namespace

bool ExamineRecordings(FileHost& folders, RecordingFiles& files,
                       const ExaminationRequest& request, ExaminationListener& listener) {
  Examiner examiner(folders, files, request, listener);
  for (const std::string& path : request.paths) {
    if (!examiner.Path(path)) return false;
  }
  return true;
}

}  // namespace vidmend
