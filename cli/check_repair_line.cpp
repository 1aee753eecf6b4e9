#include "check_repair_line.h"

#include <optional>

namespace vidmend::cli {
namespace {

constexpr char kCheck[] = "--check";
constexpr char kRepair[] = "--repair";

class Parser {
 public:
  explicit Parser(const std::vector<std::string>& arguments) : args_(arguments) {}

  CheckRepairParse Run() {
    bool optionsEnded = false;
    for (index_ = 0; index_ < args_.size() && error_.empty(); ++index_) {
      const std::string& arg = args_[index_];
      if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
        request().paths.push_back(arg);
      } else if (arg == "--") {
        optionsEnded = true;
      } else if (arg.rfind("--", 0) == 0) {
        LongOption(arg.substr(2));
      } else {
        ShortOptions(arg);
      }
    }
    if (error_.empty() && !result_.help) Check();
    return {result_, error_};
  }

 private:
  ExaminationRequest& request() { return result_.request; }

  void Check() {
    if (modes_ > 1) {
      error_ = "--check and --repair go alone";
    } else if (result_.dryRun && request().mode != RepairMode::Repair) {
      error_ = "-n goes with --repair";
    } else if (request().paths.empty()) {
      error_ = "a file or folder to examine is needed";
    } else if (request().extension.empty()) {
      error_ = "the extension of the files to examine is empty";
    } else if (result_.dryRun) {
      request().mode = RepairMode::Check;
    }
    for (const std::string& path : request().paths) {
      if (error_.empty() && path.empty()) error_ = "a path is empty";
    }
  }

  void SetExtension(const std::optional<std::string>& attached, const std::string& name) {
    std::optional<std::string> value = attached;
    if (!value && index_ + 1 < args_.size()) value = args_[++index_];
    if (!value) {
      error_ = "option " + name + " needs a value";
      return;
    }
    request().extension = !value->empty() && (*value)[0] == '.' ? value->substr(1) : *value;
  }

  void LongOption(const std::string& text) {
    const std::size_t equals = text.find('=');
    const std::string name = text.substr(0, equals);
    if (name == "extension") {
      SetExtension(equals == std::string::npos ? std::nullopt
                                               : std::optional(text.substr(equals + 1)),
                   "--extension");
      return;
    }
    if (equals != std::string::npos) {
      error_ = "option --" + name + " takes no value";
    } else if ("--" + name == kCheck) {
      ++modes_;
    } else if ("--" + name == kRepair) {
      ++modes_;
      request().mode = RepairMode::Repair;
    } else if (name == "recursive") {
      request().recursive = true;
    } else if (name == "json") {
      result_.json = true;
    } else if (name == "dry-run") {
      result_.dryRun = true;
    } else if (name == "help") {
      result_.help = true;
    } else {
      error_ = "option --" + name + " does not go with --check or --repair";
    }
  }

  void ShortOptions(const std::string& arg) {
    for (std::size_t i = 1; i < arg.size() && error_.empty(); ++i) {
      switch (arg[i]) {
        case 'e': {
          const std::string rest = arg.substr(i + 1);
          SetExtension(rest.empty() ? std::nullopt : std::optional(rest), "-e");
          return;
        }
        case 'r': request().recursive = true; break;
        case 'n': result_.dryRun = true; break;
        case 'h': result_.help = true; break;
        default:
          error_ = std::string("option -") + arg[i] + " does not go with --check or --repair";
      }
    }
  }

  const std::vector<std::string>& args_;
  std::size_t index_ = 0;
  int modes_ = 0;
  std::string error_;
  CheckRepairLine result_;
};

}  // namespace

bool IsCheckOrRepair(const std::vector<std::string>& arguments) {
  for (const std::string& arg : arguments) {
    if (arg == "--") return false;
    if (arg == kCheck || arg == kRepair) return true;
  }
  return false;
}

CheckRepairParse ParseCheckRepairLine(const std::vector<std::string>& arguments) {
  return Parser(arguments).Run();
}

}  // namespace vidmend::cli
