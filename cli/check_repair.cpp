#include "check_repair.h"

#include "command_line.h"
#include "display_text.h"
#include "examination_output.h"
#include "native_file_host.h"
#include "native_recording_files.h"
#include "stop_signals.h"
#include "sub_folder_hint.h"

namespace vidmend::cli {
namespace {

// "7 in sub-folders: add -r" where no file was examined and the folders
// named hold matching files only below them; empty otherwise.
std::string CheckHint(FileHost& folders, const ExaminationRequest& request) {
  if (request.recursive) return "";
  FilesBelow below;
  for (const std::string& path : request.paths) {
    CopyOptions options;
    options.fromDirectory = WithTrailingSeparator(path, folders.Separator());
    options.fromExtension = request.extension;
    const FilesBelow inPath = FilesInSubFolders(folders, options);
    below.files += inPath.files;
    below.whole = below.whole && inPath.whole;
  }
  return SubFolderHint(below);
}

int Examine(const CheckRepairLine& line, OutputStream& out, OutputStream& err) {
  NativeFileHost folders;
  NativeRecordingFiles files;
  ExaminationOutput output(line.json, out, err);
  const bool completed = ExamineRecordings(folders, files, line.request, output);
  const bool noneMet = completed && output.Total() == 0;
  output.PrintSummary(line.dryRun, noneMet ? CheckHint(folders, line.request) : "");
  if (!completed || output.Count(RecordingStatus::Error) > 0 || output.RecordsStaying() > 0) {
    return kSomeFailed;
  }
  return output.Count(RecordingStatus::NeedsRepair) > 0 ? kSomeNeedRepair : kNothingToRepair;
}

}  // namespace

int RunCheckOrRepair(const CheckRepairLine& line, OutputStream& out, OutputStream& err) {
  int status = kNothingToRepair;
  if (line.help) {
    out.Write(kUsage);
  } else {
    status = Examine(line, out, err);
  }
  // A reader that went away ends the program quietly, as in a copy.
  if (out.state() == OutputStream::State::ReaderGone ||
      err.state() == OutputStream::State::ReaderGone) {
    EndAsBrokenPipe();
  }
  // Results that never reached their reader are no results.
  if (out.state() == OutputStream::State::Failed) {
    err.Write("vidmend-cli: the results could not be written out: " + DescribedCode(out.error()) +
              "\n");
    return kSomeFailed;
  }
  return status;
}

}  // namespace vidmend::cli
