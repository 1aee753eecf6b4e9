/*
 * Gathers one recording's aspect and chosen time for a pass. The folder's sidecar listing is kept
 * and reloaded only when the folder changes, so calls for one folder in a row share one listing.
 */
#include "recording_sidecar.h"

#include "sidecar_file.h"

namespace vidmend {

SidecarFacts PassSidecars::Of(FileHost& files, const std::string& folder,
                              const FindEntry& entry, TimeFrom timeFrom,
                              const std::optional<DisplayAspect>& forcedAspect,
                              const std::optional<CalendarTime>& fileTime) {
  SidecarFacts facts;
  facts.aspect = forcedAspect;
  // With the file's time asked for and the aspect forced, no sidecar can change the result, so the
  // folder is not even listed.
  if (timeFrom == TimeFrom::File && forcedAspect) {
    facts.time = ChooseRecordingTime(timeFrom, {}, nullptr, nullptr, fileTime);
    return facts;
  }
  if (folder_ != folder) {
    folder_ = folder;
    sidecars_.Load(files, folder);
  }
  const std::optional<SidecarEntry> found = sidecars_.SidecarOf(entry.name);
  std::optional<MovieSidecar> sidecar;
  if (found) {
    facts.sidecarName = found->name;
    // An invalid sidecar still counts as found: its name and problem go to the time choice, but it
    // gives no aspect.
    sidecar = ReadMovieSidecar(files, folder + found->name);
    if (sidecar->valid) facts.sidecarAspect = sidecar->aspect;
    if (!facts.aspect) facts.aspect = facts.sidecarAspect;
  }
  const MovieSidecar* read = sidecar ? &*sidecar : nullptr;
  if (LooksAtStream(timeFrom, entry.name, read)) facts.stream = ReadStreamClock(files, folder + entry.name);
  facts.time = ChooseRecordingTime(timeFrom, facts.sidecarName, read,
                                   facts.stream ? &*facts.stream : nullptr, fileTime);
  // A listing error is told only where no other note was chosen.
  if (sidecars_.Error() != 0 && facts.time.note.empty()) {
    facts.time.note = kSidecarsNotListed;
  }
  return facts;
}

}  // namespace vidmend
