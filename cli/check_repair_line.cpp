/*
 * Turns split arguments into a --check or --repair request, or an error. The Parser starts from
 * any error the split already found or from a repeated value. It then applies each option in turn
 * until one fails, copies the operands as paths, and, unless help was asked for, checks how the
 * choices fit together. Only the first error is kept, and the line is returned alongside it.
 */
#include "check_repair_line.h"

#include "command_line.h"


namespace vidmend::cli {
namespace {

class Parser {
 public:
  explicit Parser(const Arguments& arguments) : arguments_(arguments) {}

  CheckRepairParse Run() {
    // An error from the split wins over a repeated value, and either one stops every option below
    // from being taken.
    error_ = arguments_.error.empty() ? RepeatedValueFault(arguments_) : arguments_.error;
    for (const GivenOption& given : arguments_.options) {
      if (error_.empty()) Take(given);
    }
    // Paths are copied even after an error.
    request().paths = arguments_.operands;
    if (error_.empty() && !result_.help) Check();
    return {result_, error_};
  }

 private:
  ExaminationRequest& request() { return result_.request; }

  void Check() {
    if (Given(arguments_, OptionId::Check) && Given(arguments_, OptionId::Repair)) {
      error_ = "--check and --repair go alone";
    } else if (result_.dryRun && request().mode != RepairMode::Repair) {
      error_ = OptionName(OptionId::DryRun) + " goes with --repair";
    } else if (request().paths.empty()) {
      error_ = "a file or folder to examine is needed";
    } else if (request().extension.empty()) {
      error_ = "the extension of the files to examine is empty";
    } else if (const std::string fault =
                   ExtensionFault(request().extension, "the extension of the files to examine");
               !fault.empty()) {
      error_ = fault;
    } else if (result_.dryRun) {
      request().mode = RepairMode::Check;
    }
    // Only the first empty path is reported, and only when nothing before it failed.
    for (const std::string& path : request().paths) {
      if (error_.empty() && path.empty()) error_ = "a path is empty";
    }
  }

  void Take(const GivenOption& given) {
    switch (given.id) {
      case OptionId::Extension:
        // The extension is stored even when an equals slip is reported; the error alone ends the
        // parse.
        error_ = EqualsSlipFault(given);
        request().extension = WithoutLeadingDot(*given.value);
        break;
      case OptionId::Check: break;
      case OptionId::Repair: request().mode = RepairMode::Repair; break;
      case OptionId::Recursive: request().recursive = true; break;
      case OptionId::Json: result_.json = true; break;
      case OptionId::DryRun: result_.dryRun = true; break;
      case OptionId::Help: result_.help = true; break;
      case OptionId::Aspect:
        error_ = ParseAspectChoice(*given.value, request().forcedAspect);
        break;
      default:
        error_ = "option " + OptionName(given.id) + " does not go with --check or --repair";
    }
  }

  const Arguments& arguments_;
  std::string error_;
  CheckRepairLine result_;
};

}  // namespace

bool IsCheckOrRepair(const Arguments& arguments) {
  return Given(arguments, OptionId::Check) || Given(arguments, OptionId::Repair);
}

CheckRepairParse ParseCheckRepairLine(const Arguments& arguments) {
  return Parser(arguments).Run();
}

}  // namespace vidmend::cli
