/*
 * Turns each examined recording's report into one line on the output stream, either in plain words
 * or as a JSON object. While doing so it adds up the files per status, the bytes, the block counts
 * and the times records that stay. PrintSummary then writes those totals in the same form, so it
 * must come after every FileExamined call it is meant to cover. Notices about orphan records and
 * special files go to the error stream. StopRequested lets the examination end once a stop signal
 * came or the output stream has left its Good state.
 */
#include "examination_output.h"


#include "calendar_time.h"
#include "display_text.h"
#include "json_text.h"
#include "stop_signals.h"
#include "terminal_user.h"

namespace vidmend::cli {
namespace {

// Total and both summaries walk only these five statuses, and in this order. The order fixes the
// order of the keys in the JSON summary and of the counts in the text summary.
constexpr RecordingStatus kStatuses[] = {RecordingStatus::NeedsRepair, RecordingStatus::Repaired,
                                         RecordingStatus::Correct, RecordingStatus::Other,
                                         RecordingStatus::Error};

// The counts under their JSON names.
template <typename Put>
void ForEachCount(const BlockCounts& blocks, Put put) {
  put("display720", blocks.display720);
  put("display540Aspect", blocks.display540Aspect);
  put("display540", blocks.display540);
  put("display704", blocks.display704);
}

std::string JsonBlocks(const BlockCounts& blocks) {
  std::string text;
  ForEachCount(blocks, [&](const char* name, std::uint64_t count) {
    // The first pair opens the object with "{\"" and each later pair is prefixed with ", \"". All
    // four counts are always present, zeros included, for example {"display720": 4,
    // "display540Aspect": 0, "display540": 1, "display704": 0}.
    text += (text.empty() ? "{\"" : ", \"") + std::string(name) + "\": " + std::to_string(count);
  });
  return text + "}";
}

// What each kind of block announces, and what it is mended to, in words.
struct BlockKind {
  // A pointer to a member of BlockCounts, so that one loop can read each kind's count through
  // blocks.*kind.count.
  std::uint64_t BlockCounts::*count;
  const char* announced;  // after "N blocks announce"
  const char* mended;     // after "mended to"
};

// display704 is left out: those blocks already announce the mended width, and only the Correct
// case mentions them.
constexpr BlockKind kMendedKinds[] = {
    {&BlockCounts::display720, "display width 720", "704"},
    {&BlockCounts::display540Aspect, "540 at 4:3", "704 at 16:9"},
    {&BlockCounts::display540, "540", "704"},
};

std::string Blocks(std::uint64_t count) { return Counted(count, "block", "blocks"); }

// "4 blocks announce display width 720 (mended to 704); 1 block announces
// 540 at 4:3 (mended to 704 at 16:9)"; past where the blocks were mended.
std::string MendedBlocks(const BlockCounts& blocks, bool done) {
  std::string text;
  for (const BlockKind& kind : kMendedKinds) {
    const std::uint64_t count = blocks.*kind.count;
    if (count == 0) continue;
    // Once done, the verb is past tense whatever the count; before that it agrees with the count.
    // For example, count 1 of 540 gives "1 block announces 540 (mended to 704)", or "1 block
    // announced 540 (now 704)" when done.
    const char* verb = done ? " announced " : count == 1 ? " announces " : " announce ";
    text += (text.empty() ? "" : "; ") + Blocks(count) + verb + kind.announced +
            (done ? " (now " : " (mended to ") + kind.mended + ")";
  }
  return text;
}

std::string Joined(const std::string& first, const std::string& second) {
  // An empty side is dropped, so no stray "; " appears. Two empty sides give an empty string.
  return first.empty() ? second : second.empty() ? first : first + "; " + second;
}

std::string OrWhenNone(const std::string& text, const char* none) {
  return text.empty() ? none : text;
}

// "4:3", "16:9", "4:3 and 16:9": what the sequence headers announced as met.
std::string AnnouncedAspects(const AspectCounts& headers) {
  std::string text;
  if (headers.fourByThree > 0) text = AspectName(DisplayAspect::FourByThree);
  if (headers.sixteenByNine > 0) {
    text += (text.empty() ? "" : " and ") + std::string(AspectName(DisplayAspect::SixteenByNine));
  }
  // The result is empty when no header counted any aspect. For example, fourByThree 2 and
  // otherAspect 1 with no 16:9 gives "4:3 and other".
  if (headers.otherAspect > 0) text += (text.empty() ? "" : " and ") + std::string("other");
  return text;
}

// "+09:00", "-05:30 daylight saving", "no zone": the zone the camera recorded
// beside the clock in its stream.
std::string StreamZoneText(const RecordingReport& report) {
  return report.streamZone ? ZoneText(*report.streamZone) : "no zone";
}

// "coded 720x576, announces 4:3, sidecar 16:9": what a recording whose
// aspect was looked at tells of it; empty for one that was not.
std::string AspectFacts(const RecordingReport& report) {
  std::string text;
  const AspectCounts& headers = report.headers;
  // The coded size and announced aspect appear only when at least one sequence header was met.
  if (headers.headers > 0) {
    text = "coded " + std::to_string(headers.width) + "x" + std::to_string(headers.height) +
           ", announces " + AnnouncedAspects(headers);
  }
  if (report.sidecarAspect) {
    text += (text.empty() ? "" : ", ") + std::string("sidecar ") + AspectName(*report.sidecarAspect);
  }
  if (report.sidecarTime) {
    text += (text.empty() ? "" : ", ") + std::string("recorded ") + CalendarText(*report.sidecarTime);
  }
  if (report.streamTime) {
    text += (text.empty() ? "" : ", ") + std::string("stream ") +
            CalendarText(*report.streamTime) + " " + StreamZoneText(report);
  }
  if (report.fileTime) text += ", file time " + CalendarText(*report.fileTime);
  // The sidecar, stream and record notes follow the facts, each escaped and separated by "; "; an
  // empty note adds nothing.
  return Joined(Joined(Joined(text, Escaped(report.sidecarNote)), Escaped(report.streamNote)),
                Escaped(report.recordNote));
}

std::string StatusDetails(const RecordingReport& report) {
  const BlockCounts& blocks = report.blocks;
  switch (report.status) {
    // With every block mended, what a repair cut off before its end left
    // undone is the time the file had.
    case RecordingStatus::NeedsRepair:
      // The fallback sentence is used only when there are neither mended blocks nor an aspect
      // note.
      return OrWhenNone(Joined(MendedBlocks(blocks, false), report.aspectNote),
                        "a repair was cut off before it gave the file its time back");
    case RecordingStatus::Repaired:
      return OrWhenNone(Joined(MendedBlocks(blocks, true), report.aspectNote),
                        "the time it had before a repair that was cut off is back");
    case RecordingStatus::Correct:
      if (blocks.display704 == 0) return Joined("nothing to mend", report.aspectNote);
      return Joined(Blocks(blocks.display704) +
                        (blocks.display704 == 1 ? " announces" : " announce") +
                        " display width 704, nothing to mend",
                    report.aspectNote);
    case RecordingStatus::Other:
      if (report.transportStream) {
        return Joined("a transport stream, copied as it is; nothing to mend", report.aspectNote);
      }
      return "no block announces the camcorder's picture format; not a recording that is mended";
    case RecordingStatus::Error:
      break;
  }
  // Error leaves the switch and reaches this line, and so does any status value that no case above
  // returns for. The text is the report's own error, escaped.
  return Escaped(report.error);
}

const char* StatusWords(RecordingStatus status) {
  switch (status) {
    case RecordingStatus::NeedsRepair: return "needs repair";
    case RecordingStatus::Repaired: return "repaired";
    case RecordingStatus::Correct: return "correct";
    case RecordingStatus::Other: return "other";
    case RecordingStatus::Error: break;
  }
  // Error, and any value that no case matches, are both shown as "error".
  return "error";
}

// The fields of the aspect, where it was looked at or a sidecar was met.
std::string JsonAspect(const RecordingReport& report) {
  std::string text;
  const AspectCounts& headers = report.headers;
  // Each JSON field begins with ", " so that the caller can append them inside an object that is
  // already open. The coded size and header counts are written only when a wanted aspect is set.
  if (report.wantedAspect) {
    text += ", \"codedWidth\": " + std::to_string(headers.width) +
            ", \"codedHeight\": " + std::to_string(headers.height) +
            ", \"announcedAspect\": " + JsonString(AnnouncedAspects(headers)) +
            ", \"wantedAspect\": \"" + AspectName(*report.wantedAspect) + "\"" +
            ", \"sequenceHeaders\": " + std::to_string(headers.headers) +
            ", \"aspectMended\": " + std::to_string(headers.mended) +
            ", \"aspectKeptFromCorrection\": " + std::to_string(headers.keptFromCorrection);
  }
  if (report.sidecarAspect) {
    text += ", \"sidecarAspect\": \"" + std::string(AspectName(*report.sidecarAspect)) + "\"";
  }
  if (report.sidecarTime) {
    text += ", \"sidecarTime\": \"" + CalendarText(*report.sidecarTime) + "\"";
  }
  if (report.fileTime) text += ", \"fileTime\": \"" + CalendarText(*report.fileTime) + "\"";
  if (!report.sidecarNote.empty()) text += ", \"sidecarNote\": " + JsonString(report.sidecarNote);
  if (report.transportStream) text += ", \"transportStream\": true";
  if (report.streamTime) {
    text += ", \"streamTime\": \"" + CalendarText(*report.streamTime) + "\"" +
            ", \"streamZone\": " +
            (report.streamZone ? JsonString(ZoneText(*report.streamZone)) : std::string("null"));
  }
  if (!report.streamNote.empty()) text += ", \"streamNote\": " + JsonString(report.streamNote);
  if (!report.recordNote.empty()) text += ", \"recordNote\": " + JsonString(report.recordNote);
  return text;
}

}  // namespace

std::string PlainExaminationLine(const RecordingReport& report) {
  const std::string facts = AspectFacts(report);
  return std::string(StatusWords(report.status)) + ": " + Escaped(report.path) + ": " +
         StatusDetails(report) + (facts.empty() ? "" : " [" + facts + "]");
}

ExaminationOutput::ExaminationOutput(bool json, OutputStream& out, OutputStream& err)
    : json_(json), out_(out), err_(err) {}

void ExaminationOutput::FileExamined(const RecordingReport& report) {
  // operator[] creates the status's entry at zero the first time it is met.
  ++files_[report.status];
  if (report.recordStays) ++recordsStaying_;
  bytes_ += report.bytes;
  blocks_.display720 += report.blocks.display720;
  blocks_.display540Aspect += report.blocks.display540Aspect;
  blocks_.display540 += report.blocks.display540;
  blocks_.display704 += report.blocks.display704;

  // The totals are added before the form is chosen, so the plain and JSON summaries count the same
  // files.
  if (!json_) {
    out_.Write(PlainExaminationLine(report) + "\n");
    return;
  }
  std::string line = "{\"path\": " + JsonString(report.path) + ", \"status\": \"" +
                     StatusName(report.status) + "\", \"bytes\": " +
                     std::to_string(report.bytes) + ", \"blocks\": " + JsonBlocks(report.blocks);
  // The error key is written only when the report carries an error text.
  if (!report.error.empty()) line += ", \"error\": " + JsonString(report.error);
  out_.Write(line + JsonAspect(report) + "}\n");
}

void ExaminationOutput::OrphanRecord(const std::string& path, const std::string& fate,
                                     bool stays) {
  // An orphan record counts towards RecordsStaying but never towards the file counts or the bytes.
  if (stays) ++recordsStaying_;
  err_.Write("vidmend-cli: " + Escaped(path) + ": a times record whose recording is gone; " +
             Escaped(fate) + "\n");
}

void ExaminationOutput::SpecialFileSkipped(const std::string& path) {
  err_.Write("vidmend-cli: " + Escaped(path) + " is not a regular file; passed over\n");
}

// A stop from outside, or results that can no longer reach their reader.
bool ExaminationOutput::StopRequested() {
  // Any state other than Good, whether failed or reader gone, ends the pass, since later results
  // could not reach their reader.
  return StopSignal() != 0 || out_.state() != OutputStream::State::Good;
}

std::uint64_t ExaminationOutput::Count(RecordingStatus status) const {
  const auto it = files_.find(status);
  // A status that was never met counts 0. find is used instead of operator[] so that this const
  // method inserts nothing.
  return it == files_.end() ? 0 : it->second;
}

std::uint64_t ExaminationOutput::Total() const {
  std::uint64_t total = 0;
  for (const RecordingStatus status : kStatuses) total += Count(status);
  return total;
}

void ExaminationOutput::PrintSummary(bool dryRun, const std::string& hint) {
  const std::uint64_t total = Total();
  if (json_) {
    std::string line = "{\"summary\": {\"files\": " + std::to_string(total);
    for (const RecordingStatus status : kStatuses) {
      line += ", \"" + std::string(StatusName(status)) + "\": " + std::to_string(Count(status));
    }
    line += ", \"bytes\": " + std::to_string(bytes_) + ", \"blocks\": " + JsonBlocks(blocks_);
    out_.Write(line + "}}\n");
    return;
  }
  // The hint, when given, sits in parentheses right after the count of files. The first status is
  // preceded by " " and every later one by ", ".
  std::string line = Counted(total, "file", "files") + (hint.empty() ? "" : " (" + hint + ")") +
                     ", " + HumanSize(bytes_) + ":";
  const char* separator = " ";
  for (const RecordingStatus status : kStatuses) {
    line.append(separator).append(std::to_string(Count(status))).append(" ").append(StatusName(status));
    separator = ", ";
  }
  // Only the text summary notes a dry run; the JSON summary has no key for it.
  if (dryRun) line += " (-n: nothing written)";
  out_.Write(line + "\n");
}

}  // namespace vidmend::cli
