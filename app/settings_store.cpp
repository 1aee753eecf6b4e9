#include "settings_store.h"

#include <cstring>
#include <limits>

namespace vidmend {
namespace {

// Shared by every read and never cleared; a result lies in it only until the
// next read.
char g_settingsReadBuffer[kSettingsReadBufferSize];

constexpr char kEmptyText[] = "";

constexpr char kYes[] = "yes";
constexpr char kNo[] = "no";

// Item of the date-format drop-down for the stored text: only its first
// character counts.
int DateFormatIndex(const char* text) {
  switch (text[0]) {
    case '2': return 1;  // "dd-mm-yyyy"
    case '3': return 2;  // "mm-dd-yyyy"
    case '4': return 3;  // "yyyymmdd"
    default: return 0;   // "yyyy-mm-dd"
  }
}

const char* DateFormatText(DateFolderFormat format) {
  switch (format) {
    case kDateDayMonthYear: return "2";
    case kDateMonthDayYear: return "3";
    case kDateCompact: return "4";
    default: return "1";  // any other number counts as the first layout
  }
}

}  // namespace

const char* ReadSetting(SettingsKey key, const char* name) {
  if (key == nullptr) return kEmptyText;
  std::uint32_t size = 0;
  if (SettingsKeyQuery(key, name, nullptr, nullptr, &size) != kErrorSuccess) return kEmptyText;
  if (size > kSettingsReadBufferSize) size = kSettingsReadBufferSize;
  if (SettingsKeyQuery(key, name, nullptr, g_settingsReadBuffer, &size) != kErrorSuccess) {
    return kEmptyText;
  }
  // A value stored without its NUL ends where its bytes end; one that fills
  // the whole buffer without a NUL is too long to read whole.
  if (size < kSettingsReadBufferSize) {
    g_settingsReadBuffer[size] = '\0';
  } else if (g_settingsReadBuffer[kSettingsReadBufferSize - 1] != '\0') {
    return kEmptyText;
  }
  return g_settingsReadBuffer;
}

void WriteSetting(SettingsView& view, SettingsKey key, const char* name, const std::string& text,
                  const char* failureMessage) {
  bool written = text.size() < std::numeric_limits<std::uint32_t>::max() &&
                 SettingsKeySet(key, name, kRegSz, text.c_str(),
                                static_cast<std::uint32_t>(text.size() + 1)) == kErrorSuccess;
  if (!written) view.MessageBox(failureMessage, "Error");
}

void LoadSettings(SettingsView& view) {
  SettingsKey key = nullptr;
  if (SettingsKeyCreate(kSettingsKeyName, kKeyRead, &key) != kErrorSuccess || key == nullptr) {
    return;
  }
  view.SetDlgItemText(IDC_FROM_DIRECTORY, ReadSetting(key, "from directory"));
  view.SetDlgItemText(IDC_TO_DIRECTORY, ReadSetting(key, "to directory"));
  view.SetDlgItemText(IDC_FROM_EXTENSION, ReadSetting(key, "from extension"));
  view.SetDlgItemText(IDC_TO_EXTENSION, ReadSetting(key, "to extension"));
  // A box is only ever checked here; the template leaves both unchecked.
  if (std::strcmp(ReadSetting(key, "create sub dirs"), kYes) == 0) {
    view.CheckDlgButton(IDC_CREATE_SUB_DIRS, 1);
  }
  if (std::strcmp(ReadSetting(key, "copy from sub dirs"), kYes) == 0) {
    view.CheckDlgButton(IDC_COPY_FROM_SUB_DIRS, 1);
  }
  view.SetDateFormatSelection(DateFormatIndex(ReadSetting(key, "directory date format")));
  SettingsKeyClose(key);
}

void SaveSettings(SettingsView& view, const CopyOptions& options) {
  SettingsKey key = nullptr;
  if (SettingsKeyCreate(kSettingsKeyName, kKeyReadWrite, &key) != kErrorSuccess ||
      key == nullptr) {
    return;
  }
  WriteSetting(view, key, "from directory", options.fromDirectory,
               "Failed to save \"from directory\"");
  WriteSetting(view, key, "to directory", options.toDirectory,
               "Failed to save \"to directory\"");
  WriteSetting(view, key, "from extension", options.fromExtension,
               "Failed to save \"from extension\"");
  WriteSetting(view, key, "to extension", options.toExtension,
               "Failed to save \"to extension\"");
  WriteSetting(view, key, "create sub dirs", options.createSubDirs ? kYes : kNo,
               "Failed to save \"create sub dirs\" flag");
  WriteSetting(view, key, "copy from sub dirs", options.copyFromSubDirs ? kYes : kNo,
               "Failed to save \"copy from sub dirs\" flag");
  WriteSetting(view, key, "directory date format", DateFormatText(options.dateFormat),
               "Failed to save \"directory date format\".");
  SettingsKeyClose(key);
}

}  // namespace vidmend
