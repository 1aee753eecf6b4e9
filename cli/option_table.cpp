#include "option_table.h"

#include <getopt.h>

#include <cctype>
#include <cstring>

#include "command_line.h"

namespace vidmend::cli {
namespace {

// RepeatedValue: a value that may be given more than once, each counting.
enum class Takes { Nothing, Value, OptionalValue, RepeatedValue };

struct KnownOption {
  OptionId id;
  const char* longName;
  char shortName;  // 0 for none
  Takes takes;
};

// One line per option; a new option needs one line here.
constexpr KnownOption kOptions[] = {
    {OptionId::Extension, "extension", 'e', Takes::Value},
    {OptionId::TargetExtension, "target-extension", 't', Takes::Value},
    {OptionId::Recursive, "recursive", 'r', Takes::Nothing},
    {OptionId::DateFolders, "date-folders", 'd', Takes::OptionalValue},
    {OptionId::Overwrite, "overwrite", 'f', Takes::Nothing},
    {OptionId::KeepBoth, "keep-both", 0, Takes::Nothing},
    {OptionId::TimeFrom, "time-from", 0, Takes::Value},
    {OptionId::KeepParts, "keep-parts", 0, Takes::Nothing},
    {OptionId::Aspect, "aspect", 0, Takes::Value},
    {OptionId::OnError, "on-error", 0, Takes::Value},
    {OptionId::DryRun, "dry-run", 'n', Takes::Nothing},
    {OptionId::Verify, "verify", 0, Takes::Nothing},
    {OptionId::Checksums, "checksums", 0, Takes::Value},
    {OptionId::Also, "also", 0, Takes::RepeatedValue},
    {OptionId::Progress, "progress", 0, Takes::Nothing},
    {OptionId::NoProgress, "no-progress", 0, Takes::Nothing},
    {OptionId::Quiet, "quiet", 'q', Takes::Nothing},
    {OptionId::Help, "help", 'h', Takes::Nothing},
    {OptionId::Version, "version", 'V', Takes::Nothing},
    {OptionId::Check, "check", 0, Takes::Nothing},
    {OptionId::Repair, "repair", 0, Takes::Nothing},
    {OptionId::Json, "json", 0, Takes::Nothing},
};

bool TakesValue(const KnownOption& known) {
  return known.takes == Takes::Value || known.takes == Takes::RepeatedValue;
}

// The code getopt_long returns for an option: its letter, or a number past
// every letter for a long-only one.
constexpr int kFirstLongOnlyCode = 256;
// The code of an operand before "--".
constexpr int kOperand = 1;

int CodeOf(std::size_t index) {
  return kOptions[index].shortName ? kOptions[index].shortName
                                   : kFirstLongOnlyCode + static_cast<int>(index);
}

const KnownOption* KnownOptionOfCode(int code) {
  for (std::size_t i = 0; i < std::size(kOptions); ++i) {
    if (CodeOf(i) == code) return &kOptions[i];
  }
  return nullptr;
}

const KnownOption& KnownOptionOf(OptionId id) {
  for (const KnownOption& known : kOptions) {
    if (known.id == id) return known;
  }
  return kOptions[0];
}

std::string ShortOptionString() {
  // Operands come back in their place ('-'), whatever POSIXLY_CORRECT says; a
  // missing value is told apart from an unknown option (':').
  std::string text = "-:";
  for (const KnownOption& known : kOptions) {
    if (!known.shortName) continue;
    text += known.shortName;
    if (TakesValue(known)) text += ":";
    if (known.takes == Takes::OptionalValue) text += "::";
  }
  return text;
}

std::vector<option> LongOptions() {
  std::vector<option> options;
  for (std::size_t i = 0; i < std::size(kOptions); ++i) {
    const int hasArgument = TakesValue(kOptions[i])                     ? required_argument
                            : kOptions[i].takes == Takes::OptionalValue ? optional_argument
                                                                        : no_argument;
    options.push_back({kOptions[i].longName, hasArgument, nullptr, CodeOf(i)});
  }
  options.push_back({nullptr, 0, nullptr, 0});
  return options;
}

bool IsLayoutName(const std::string& word) {
  return !word.empty() && !std::isdigit(static_cast<unsigned char>(word[0])) &&
         ParseDateFolderLayout(word) != 0;
}

// Why word, a long option getopt_long did not take, is refused: it names
// none of the options, or the start of several.
std::string LongOptionFault(const std::string& word) {
  const std::string name = word.substr(2, word.find('=') - 2);
  std::vector<std::string> candidates;
  for (const KnownOption& known : kOptions) {
    if (std::strncmp(known.longName, name.c_str(), name.size()) == 0) {
      candidates.push_back(std::string("--") + known.longName);
    }
  }
  if (candidates.size() < 2) return "unknown option --" + name;
  std::string list;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    list += (i == 0 ? "" : i + 1 == candidates.size() ? " or " : ", ") + candidates[i];
  }
  return "option --" + name + " is ambiguous: " + list;
}

// The message for getopt_long's complaint about the argument word.
std::string Fault(int knownCode, const char* word) {
  if (const KnownOption* known = knownCode ? KnownOptionOfCode(knownCode) : nullptr) {
    // A known option fails only for its value: missing, or given to a flag.
    return "option " + OptionName(known->id) +
           (TakesValue(*known) ? " needs a value" : " takes no value");
  }
  if (knownCode) return std::string("unknown option -") + static_cast<char>(knownCode);
  return LongOptionFault(word);
}

}  // namespace

Arguments ReadArguments(const std::vector<std::string>& arguments) {
  std::vector<std::string> words = {"vidmend-cli"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());
  const std::string shortOptions = ShortOptionString();
  const std::vector<option> longOptions = LongOptions();

  Arguments result;
  optind = 0;  // starts getopt_long afresh, whatever an earlier call left
  opterr = 0;  // its messages are made here
  for (;;) {
    const int code = getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(),
                                 nullptr);
    if (code == -1) break;
    if (code == kOperand) {
      result.operands.push_back(optarg);
      continue;
    }
    if (code == '?' || code == ':') {
      result.error = Fault(optopt, argv[optind - 1]);
      return result;
    }
    std::optional<std::string> value;
    if (optarg) value = optarg;
    const OptionId id = KnownOptionOfCode(code)->id;
    // "-d yyyymmdd": a layout by name in the next word is the option's value;
    // any other word (a digit too) stays a folder.
    if (!value && id == OptionId::DateFolders && optind < argc && IsLayoutName(argv[optind])) {
      value = argv[optind++];
    }
    result.options.push_back({id, value});
  }
  for (int i = optind; i < argc; ++i) result.operands.push_back(argv[i]);
  return result;
}

std::string OptionName(OptionId id) {
  const KnownOption& known = KnownOptionOf(id);
  std::string name = std::string("--") + known.longName;
  if (known.shortName) name += std::string(" (-") + known.shortName + ")";
  return name;
}

std::string AttachedForms(OptionId id, const std::string& value) {
  const KnownOption& known = KnownOptionOf(id);
  const std::string longForm = std::string("--") + known.longName + "=" + value;
  if (!known.shortName) return longForm;
  const std::string gap = known.takes == Takes::OptionalValue ? "" : " ";
  return std::string("-") + known.shortName + gap + value + " or " + longForm;
}

std::string RepeatedValueFault(const Arguments& arguments) {
  std::vector<OptionId> withValues;
  for (const GivenOption& given : arguments.options) {
    if (!given.value || KnownOptionOf(given.id).takes == Takes::RepeatedValue) continue;
    for (const OptionId seen : withValues) {
      if (seen == given.id) return "option " + OptionName(given.id) + " is given twice: give it once";
    }
    withValues.push_back(given.id);
  }
  return "";
}

std::string EqualsSlipFault(const GivenOption& given) {
  if (!given.value || given.value->empty() || (*given.value)[0] != '=') return "";
  return "the value of " + OptionName(given.id) + " begins with '=': write " +
         AttachedForms(given.id, given.value->substr(1));
}

bool Given(const Arguments& arguments, OptionId id) {
  for (const GivenOption& option : arguments.options) {
    if (option.id == id) return true;
  }
  return false;
}

}  // namespace vidmend::cli
