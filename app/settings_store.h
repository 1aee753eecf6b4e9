// The settings store: the inputs of the last Copy Files command, kept per user
// in the settings key "Software\VidmendByQuillon\Settings" as seven texts, put
// back into the main dialog when it opens. The overwrite option is never stored.
#pragma once

#include <string>

#include "settings_key.h"
#include "vidmend.h"

// Ids of the main dialog's controls that the store fills, as the dialog template
// numbers them.
#ifndef IDC_FROM_DIRECTORY
#define IDC_FROM_DIRECTORY 1000
#endif
#ifndef IDC_TO_DIRECTORY
#define IDC_TO_DIRECTORY 1001
#endif
#ifndef IDC_CREATE_SUB_DIRS
#define IDC_CREATE_SUB_DIRS 1002
#endif
#ifndef IDC_FROM_EXTENSION
#define IDC_FROM_EXTENSION 1003
#endif
#ifndef IDC_TO_EXTENSION
#define IDC_TO_EXTENSION 1004
#endif
#ifndef IDC_COPY_FROM_SUB_DIRS
#define IDC_COPY_FROM_SUB_DIRS 1005
#endif

namespace vidmend {

// What the store needs of the main dialog.
class SettingsView {
 public:
  virtual ~SettingsView() = default;
  virtual void SetDlgItemText(int id, const std::string& text) = 0;
  virtual void CheckDlgButton(int id, int check) = 0;
  // Selects item index (0 to 3) of the date-format drop-down.
  virtual void SetDateFormatSelection(int index) = 0;
  // A message box with an OK button, owned by the dialog; returns when dismissed.
  virtual void MessageBox(const std::string& text, const std::string& caption) = 0;
};

inline constexpr char kSettingsKeyName[] = "Software\\VidmendByQuillon\\Settings";

// Size of the process-wide buffer that every ReadSetting reads into.
inline constexpr std::uint32_t kSettingsReadBufferSize = 1024;

// The text of value name: a pointer into the process-wide read buffer, valid
// until the next call, or an empty text when key is null or the value is
// missing, unreadable or longer than 1023 characters (never cut short).
const char* ReadSetting(SettingsKey key, const char* name);

// Writes text as value name; on failure shows failureMessage in an "Error" box.
void WriteSetting(SettingsView& view, SettingsKey key, const char* name, const std::string& text,
                  const char* failureMessage);

// Puts the stored inputs into the dialog's controls. When the key cannot be
// opened the view is left untouched.
void LoadSettings(SettingsView& view);

// Stores the inputs of a copy pass, all but options.overwrite.
void SaveSettings(SettingsView& view, const CopyOptions& options);

}  // namespace vidmend
