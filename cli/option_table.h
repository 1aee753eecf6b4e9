// The options vidmend-cli knows, in both of its modes, and the arguments read
// against them by getopt_long: long options by unambiguous prefix, short
// options grouped, operands anywhere before "--".
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vidmend::cli {

enum class OptionId {
  Extension,
  TargetExtension,
  Recursive,
  DateFolders,
  Overwrite,
  KeepBoth,
  KeepParts,
  TimeFrom,
  Aspect,
  OnError,
  DryRun,
  Verify,
  Checksums,
  Also,
  Progress,
  NoProgress,
  Quiet,
  Help,
  Version,
  Check,
  Repair,
  Json,
};

struct GivenOption {
  OptionId id;
  std::optional<std::string> value;  // as given; none where it takes none
};

struct Arguments {
  std::vector<GivenOption> options;  // in the order given
  std::vector<std::string> operands;
  std::string error;  // empty when every option is known and has its value
};

Arguments ReadArguments(const std::vector<std::string>& arguments);

// "--extension (-e)", "--json": an option as messages name it.
std::string OptionName(OptionId id);

// How a value is attached to the option in both of its forms: "-e mpg or
// --extension=mpg", "-d2 or --date-folders=2".
std::string AttachedForms(OptionId id, const std::string& value);

// Why the options cannot be taken as given: one that takes a value given
// twice, where only the last would count; empty when none is.
std::string RepeatedValueFault(const Arguments& arguments);

// Why the value of given is a slip: "-e=mpg" meant "-e mpg", not the
// extension "=mpg"; empty when it is not.
std::string EqualsSlipFault(const GivenOption& given);

bool Given(const Arguments& arguments, OptionId id);

}  // namespace vidmend::cli
