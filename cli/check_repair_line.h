// The command line of vidmend-cli --check and --repair.
#pragma once

#include <string>
#include <vector>

#include "option_table.h"
#include "recording_examination.h"

namespace vidmend::cli {

struct CheckRepairLine {
  ExaminationRequest request;
  bool dryRun = false;  // --repair -n: say what would change, write nothing
  bool json = false;
  bool help = false;
};

struct CheckRepairParse {
  CheckRepairLine line;
  std::string error;  // empty when the arguments are good
};

// True when arguments ask for --check or --repair rather than a copy.
bool IsCheckOrRepair(const Arguments& arguments);

CheckRepairParse ParseCheckRepairLine(const Arguments& arguments);

}  // namespace vidmend::cli
