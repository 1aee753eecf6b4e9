#include "check_repair.h"

#include "command_line.h"
#include "display_text.h"
#include "examination_output.h"
#include "native_file_host.h"
#include "native_recording_files.h"

namespace vidmend::cli {

int RunCheckOrRepair(const CheckRepairLine& line, std::FILE* out, std::FILE* err) {
  if (line.help) {
    std::fputs(kUsage, out);
    return kNothingToRepair;
  }
  NativeFileHost folders;
  NativeRecordingFiles files;
  ExaminationOutput output(line.json, out, err);
  const bool completed = ExamineRecordings(folders, files, line.request, output);
  output.PrintSummary(line.dryRun);
  // Results that never reached their reader are no results.
  if (!output.Flush()) {
    std::fprintf(err, "vidmend-cli: the results could not be written out: %s\n",
                 DescribedCode(output.OutputError()).c_str());
    return kSomeFailed;
  }
  if (!completed || output.Count(RecordingStatus::Error) > 0) return kSomeFailed;
  if (output.Count(RecordingStatus::NeedsRepair) > 0) return kSomeNeedRepair;
  return kNothingToRepair;
}

}  // namespace vidmend::cli
