#include "recording_examination.h"

#include "folder_walk.h"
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

  // What the sidecar beside the recording at path tells. A path may be
  // typed with '/' where the host's separator is another.
  SidecarFacts SidecarOf(const std::string& path, const std::optional<CalendarTime>& fileTime) {
    const char separator = folders_.Separator();
    const std::size_t cut = path.find_last_of(std::string("/") + separator);
    const std::string folder =
        cut == std::string::npos ? std::string(".") + separator : path.substr(0, cut + 1);
    FindEntry entry;
    entry.name = cut == std::string::npos ? path : path.substr(cut + 1);
    return sidecars_.Of(folders_, folder, entry, TimeFrom::Auto, request_.forcedAspect, fileTime);
  }

  // The file's own creation time as wall-clock fields, as a search of its
  // name delivers it; empty where none does.
  std::optional<CalendarTime> FileTimeOf(const std::string& path) {
    FindEntry seen;
    const SearchHandle search = folders_.FindFirst(path, seen);
    if (search == kInvalidHandle) return std::nullopt;
    folders_.FindClose(search);
    if (!seen.timeCreate) return std::nullopt;
    return folders_.LocalTime(*seen.timeCreate);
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
