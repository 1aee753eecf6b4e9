// Whether the card may be formatted after a pass: every recording it was asked
// for in every destination, read back, and nothing else on the card left
// behind. The facts here; each front end words them.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "host.h"

namespace vidmend {

struct CopyOptions;

// What a pass did to the recordings it took up, as the verdict needs it.
struct PassTally {
  // Every source path the pass took up, copied or not, and every second name
  // of a recording it copied: none of them is one of the card's other files.
  std::set<std::string> taken;
  std::uint64_t recordings = 0;  // distinct recordings taken up
  // Source paths of the recordings that some destination lacks (a failure,
  // Ignore, a file that is not a regular one) ...
  std::vector<std::string> notEverywhere;
  // ... that were copied without their recording time ...
  std::vector<std::string> withoutTime;
  // ... and whose copies were not read back from their disks.
  std::vector<std::string> notReadBack;
  // A folder of the walk could not be listed, or an entry not examined.
  bool walkIncomplete = false;

  void Record(const FileReport& report);
  void RecordNotRegular(const std::string& path);
  void RecordSecondName(const std::string& path);
};

// The card's files beside the recordings the pass took up.
struct CardFiles {
  std::uint64_t others = 0;  // not copied, and not the camera's index files
  std::string firstOther;    // relative to the card's root, else the source folder
  std::uint64_t cameraIndex = 0;
  bool listedWhole = true;  // every folder of the card could be listed
  // A destination of the pass is the source folder, a folder inside it or a
  // folder elsewhere on the same card: formatting the card would take those
  // copies with it.
  bool holdsCopies = false;
};

// True for the camera's own index files beside its recordings: MOI, PGI and
// MGR_INFO of the SD-Video layout; CPI, MPL and BDM of AVCHD (CLPI, MPLS and
// BDMV in long names) and its thumbnails, TDT and TID.
bool IsCameraIndexFile(const std::string& name);

// Lists all of the source folder (every sub-folder, whatever the pass's
// recursion; the destinations, names beginning with a full stop and the
// system's own folder left out) and, where the source lies on a card, the
// rest of the card, without opening a file, and counts what the pass did not
// take up.
CardFiles CountCardFiles(FileHost& files, const CopyOptions& options, const PassTally& tally);

struct FormatVerdict {
  bool safe = false;
  // The first word of each reason, in order of importance.
  bool stopped = false;                    // the pass ended before its end
  bool incomplete = false;                 // part of the card could not be listed
  std::vector<std::string> notEverywhere;  // relative to the source folder
  std::vector<std::string> withoutTime;    // relative to the source folder
  std::uint64_t notReadBack = 0;
  std::uint64_t recordings = 0;
  CardFiles card;
};

// The verdict on a pass; card is left out where it did not complete.
FormatVerdict JudgeFormat(const CopyOptions& options, const PassTally& tally,
                          const CardFiles& card, bool completed);

// "A.MOD, B.MOD and 3 more": the first ten names, then how many follow.
std::string FirstNames(const std::vector<std::string>& names);

// "The card also holds 57 files that were not copied (DCIM/100CAM/IMG_0001.JPG
// and 56 more): copy them before you format it."; empty where there are none.
std::string OtherFilesLine(const CardFiles& card);

// ", and 24 camera index files, whose recording times the copies carry":
// appended to a verdict where the card holds any; empty where not.
std::string CameraIndexPart(const CardFiles& card);

}  // namespace vidmend
