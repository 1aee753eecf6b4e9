/*
 * Turns KeptTimes into one line of text, "vidmend-times 2 MODIFIED CREATED SIZE PRINT" and a
 * newline, and reads such a line back strictly, so that a record cut off while it was written
 * decodes to nothing. DecodeKeptTimes checks the version prefix, then takes the three numbers with
 * TakeNumber, each followed by one space, then the print with TakePrint, which must end the text.
 * It also forms the name of the hidden record file beside a recording, and recognises such names.
 */
#include "kept_times.h"

#include <charconv>
#include <string_view>

namespace vidmend {
namespace {

constexpr std::string_view kVersion = "vidmend-times 2";

// Reads one number and the character after it from text; false when there is
// no number, or the wrong character follows.
template <typename Number>
bool TakeNumber(std::string_view& text, Number& value, char after) {
  const char* end = text.data() + text.size();
  const auto [next, error] = std::from_chars(text.data(), end, value);
  // A number that runs to the end of the text has no separator after it, so a record cut inside a
  // number fails here. from_chars skips no spaces, so a doubled space fails too.
  if (error != std::errc() || next == end || *next != after) return false;
  text.remove_prefix(static_cast<std::size_t>(next - text.data()) + 1);
  return true;
}

// The print and the line's end, and nothing after them.
bool TakePrint(std::string_view& text, std::string& print) {
  constexpr std::size_t kDigits = 32;
  // Exactly 32 lowercase hex digits and the newline, with nothing after them; a record without its
  // final newline was cut off and is rejected.
  if (text.size() != kDigits + 1 || text.back() != '\n') return false;
  for (const char c : text.substr(0, kDigits)) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  print.assign(text.substr(0, kDigits));
  return true;
}

constexpr std::string_view kRecordEnd = ".vidmend-times";
constexpr std::size_t kHashDigits = 16;

// The start of name, at most length bytes, never cut inside a UTF-8 character.
std::string_view CutAtCharacter(std::string_view name, std::size_t length) {
  if (name.size() <= length) return name;
  while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) --length;
  return name.substr(0, length);
}

// FNV-1a: short, and the same on every host.
std::string NameHash(std::string_view name) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : name) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string digits(kHashDigits, '0');
  // Fills the digits from the last one backwards, lowest nibble last, so the text reads as the
  // hash written most significant digit first.
  for (std::size_t i = kHashDigits; i-- > 0; hash >>= 4) digits[i] = kHex[hash & 0xF];
  return digits;
}

}  // namespace

std::string EncodeKeptTimes(const KeptTimes& times) {
  return std::string(kVersion) + " " + std::to_string(times.modified) + " " +
         std::to_string(times.created) + " " + std::to_string(times.size) + " " + times.print + "\n";
}

std::optional<KeptTimes> DecodeKeptTimes(const std::string& record) {
  std::string_view text = record;
  // A text shorter than the prefix gives a shorter view, which compares unequal.
  if (text.substr(0, kVersion.size() + 1) != std::string(kVersion) + " ") return std::nullopt;
  text.remove_prefix(kVersion.size() + 1);
  KeptTimes times;
  if (!TakeNumber(text, times.modified, ' ') || !TakeNumber(text, times.created, ' ') ||
      !TakeNumber(text, times.size, ' ') || !TakePrint(text, times.print)) {
    return std::nullopt;
  }
  return times;
}

bool IsKeptTimesFileName(const std::string& name) {
  // At least one byte of recording name must stand between the leading full stop and
  // ".vidmend-times", so the shortest name accepted is 16 bytes.
  return name.size() > kRecordEnd.size() + 1 && name[0] == '.' &&
         name.compare(name.size() - kRecordEnd.size(), kRecordEnd.size(), kRecordEnd) == 0;
}

std::string KeptTimesFileName(const std::string& path, const std::string& separators) {
  // With no separator the whole path is the recording's name, and the folder part is empty.
  const std::size_t cut = path.find_last_of(separators);
  const std::size_t name = cut == std::string::npos ? 0 : cut + 1;
  const std::string_view recording = std::string_view(path).substr(name);
  // 255 minus the leading full stop minus the 14 bytes of ".vidmend-times" leaves 240 bytes for
  // the recording's name.
  const std::size_t room = kLongestFileName - 1 - kRecordEnd.size();
  if (recording.size() <= room) {
    return path.substr(0, name) + "." + std::string(recording) + std::string(kRecordEnd);
  }
  // "~" plus 16 digits is 17 bytes, so at most 223 bytes of the name remain. A 300-byte name gives
  // 1 + 223 + 17 + 14 = 255 bytes at most.
  const std::string hash = "~" + NameHash(recording);
  return path.substr(0, name) + "." + std::string(CutAtCharacter(recording, room - hash.size())) +
         hash + std::string(kRecordEnd);
}

}  // namespace vidmend
