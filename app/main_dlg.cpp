#include "main_dlg.h"

#include <chrono>

#include "copy_inputs.h"
#include "dialog_user_host.h"
#include "end_of_pass_text.h"
#include "format_verdict.h"
#include "native_file_host.h"
#include "pass_plan.h"
#include "recording_kinds.h"
#include "settings_store.h"
#include "start_arguments.h"
#include "system_errors.h"
#include "vidmend.h"

CMainDlg* g_mainDlg = nullptr;

namespace {

// The settings store's view of the main dialog.
class MainDlgSettingsView : public vidmend::SettingsView {
 public:
  MainDlgSettingsView(CMainDlg& dialog, CComboBox& dateFormat)
      : m_dialog(dialog), m_dateFormat(dateFormat) {}

  void SetDlgItemText(int id, const std::string& text) override {
    m_dialog.SetDlgItemText(id, text.c_str());
  }
  void CheckDlgButton(int id, int check) override {
    m_dialog.CheckDlgButton(id, static_cast<UINT>(check));
  }
  void SetDateFormatSelection(int index) override { m_dateFormat.SetCurSel(index); }
  void MessageBox(const std::string& text, const std::string& caption) override {
    m_dialog.MessageBox(text.c_str(), caption.c_str(), MB_OK);
  }

 private:
  CMainDlg& m_dialog;
  CComboBox& m_dateFormat;
};

std::string ItemText(const CWnd& dialog, int id) {
  CString text;
  dialog.GetDlgItemText(id, text);
  return text.str();
}

// A pass that ends after this long while the user is elsewhere is told of.
constexpr std::chrono::seconds kLongPass{10};

bool IsBlank(const std::string& text) {
  return text.find_first_not_of(' ') == std::string::npos;
}

// The box that asks for an empty folder field, or nothing when both are filled.
const char* MissingFolderText(const CWnd& dialog) {
  if (IsBlank(ItemText(dialog, IDC_FROM_DIRECTORY))) return "Type the folder to copy from.";
  if (IsBlank(ItemText(dialog, IDC_TO_DIRECTORY))) return "Type the folder to copy the files to.";
  return nullptr;
}

// The box that asks for an empty extension field, saying what the source
// folder holds; empty when it is filled.
std::string MissingExtensionText(vidmend::FileHost& files, const vidmend::CopyOptions& options) {
  if (!IsBlank(options.fromExtension)) return "";
  std::string text = "Type the extension of the files to copy.";
  vidmend::CopyOptions anyKind = options;
  anyKind.fromExtension.clear();
  if (const auto found = vidmend::FindOtherRecordings(files, anyKind)) {
    text += " " + vidmend::HoldsText(*found, options.fromDirectory) + ".";
  }
  return text;
}

// Why the pass over options cannot begin, or empty: the target folder is
// looked at once, before any file.
std::string RefusalText(vidmend::FileHost& files, const vidmend::CopyOptions& options) {
  std::string missing = MissingExtensionText(files, options);
  if (!missing.empty()) return missing;
  const vidmend::ErrorCode targetError = FolderError(files, options.toDirectory);
  if (targetError == 0) return "";
  std::string named = options.toDirectory;
  if (named.size() > 1) named.pop_back();
  return TargetFolderText(options.toDirectory, targetError, !files.Identity(named).empty(),
                          kSystemErrorWording);
}

}  // namespace

BEGIN_MESSAGE_MAP(CMainDlg, CDialog)
  ON_WM_SYSCOMMAND()
  ON_WM_PAINT()
  ON_WM_QUERYDRAGICON()
  ON_EN_CHANGE(IDC_FROM_DIRECTORY, OnChangeFromDirectory)
  ON_BN_CLICKED(IDOK, OnCopyFiles)
END_MESSAGE_MAP()

CMainDlg::CMainDlg(CWnd* parent) : CDialog(IDD_MAIN_DIALOG, parent) {
  m_icon = AfxGetApp() ? AfxGetApp()->LoadIcon(IDR_MAINFRAME) : nullptr;
}

void CMainDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_DATE_FORMAT, m_dateFormatCombo);
}

BOOL CMainDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  framework::MakeFolderField(GetDlgItem(IDC_FROM_DIRECTORY));
  framework::MakeFolderField(GetDlgItem(IDC_TO_DIRECTORY));
  AddAboutEntry();
  SetWindowIcons();
  MainDlgSettingsView view(*this, m_dateFormatCombo);
  vidmend::LoadSettings(view);
  if (!m_startFolder.empty()) FillStartFolder();
  return TRUE;
}

void CMainDlg::FillStartFolder() {
  vidmend::NativeFileHost files;
  const StartFields fields = FieldsForStartFolder(files, m_startFolder);
  SetDlgItemText(IDC_FROM_DIRECTORY, fields.fromDirectory.c_str());
  if (fields.fromExtension) SetDlgItemText(IDC_FROM_EXTENSION, fields.fromExtension->c_str());
  if (fields.copyFromSubDirs) {
    CheckDlgButton(IDC_COPY_FROM_SUB_DIRS, *fields.copyFromSubDirs ? 1 : 0);
  }
}

void CMainDlg::OnChangeFromDirectory() {
  // Editing the source folder has no further effect.
}

void CMainDlg::OnCopyFiles() {
  g_mainDlg = this;
  CString title;
  GetWindowText(title);
  // An empty folder field is no folder: it would stand for the root of the disk.
  if (const char* missing = MissingFolderText(*this)) {
    MessageBox(missing, title.str().c_str(), MB_OK | MB_ICONWARNING);
    return;
  }
  vidmend::NativeFileHost files;
  DialogUserHost user(*this);
  const vidmend::CopyOptions options = ReadOptions(files.Separator());
  const std::string refusal = RefusalText(files, options);
  if (!refusal.empty()) {
    ClearStatusLine();
    MessageBox(refusal.c_str(), title.str().c_str(), MB_OK | MB_ICONWARNING);
    return;
  }

  const auto started = std::chrono::steady_clock::now();
  EndOfPassBox box;
  {
    // A second Copy Files or a Close while this pass runs (its prompts let
    // the dialog's messages through) is refused.
    CCommandHold hold(*this);

    // The count before the pass gives its progress a whole to measure against.
    const vidmend::PassPlan plan = vidmend::PlanPass(files, options, false);
    user.BeginPass(options, plan.files, plan.bytes);
    // Every copy is read back from its disk before it gets its name, so that
    // the end box can tell whether the card may be formatted.
    vidmend::CopyChecks checks;
    checks.verify = true;
    vidmend::PassTally tally;
    user.EndPass(vidmend::CopyDirectory(vidmend::Host{files, user}, options, checks, &tally));
    PassRecord& record = user.Record();
    record.verdict = vidmend::JudgeFormat(
        options, tally, vidmend::CountCardFiles(files, options, tally), record.completed);
    NoteWhatElseIsThere(record, files, options);

    MainDlgSettingsView view(*this, m_dateFormatCombo);
    vidmend::SaveSettings(view, options);
    box = DescribePass(record, kSystemErrorWording);
  }
  ClearStatusLine();
  if (std::chrono::steady_clock::now() - started > kLongPass && !framework::IsActiveWindow(*this)) {
    framework::DrawAttention(*this, box.caption, FirstLine(box.text));
  }
  framework::ShowTaskProgress(
      *this, box.warning ? framework::TaskProgress::Error : framework::TaskProgress::None, 100);
  MessageBox(box.text.c_str(), box.caption.c_str(), box.warning ? MB_OK | MB_ICONWARNING : MB_OK);
  framework::ShowTaskProgress(*this, framework::TaskProgress::None, 0);
}

vidmend::CopyOptions CMainDlg::ReadOptions(char separator) {
  vidmend::CopyOptions options;
  options.dateFormat = DateFormatFromSelection(m_dateFormatCombo.GetCurSel());
  options.createSubDirs = IsDlgButtonChecked(IDC_CREATE_SUB_DIRS) == 1;
  options.copyFromSubDirs = IsDlgButtonChecked(IDC_COPY_FROM_SUB_DIRS) == 1;
  options.overwrite = IsDlgButtonChecked(IDC_OVERWRITE) == 1;
  // Texts are taken whole: a folder cut short could name another folder.
  options.fromDirectory = vidmend::WithTrailingSeparator(ItemText(*this, IDC_FROM_DIRECTORY), separator);
  options.toDirectory = vidmend::WithTrailingSeparator(ItemText(*this, IDC_TO_DIRECTORY), separator);
  options.fromExtension = ItemText(*this, IDC_FROM_EXTENSION);
  options.toExtension = ItemText(*this, IDC_TO_EXTENSION);
  return options;
}

void CMainDlg::ClearStatusLine() {
  SetDlgItemText(IDC_STATUS_TARGET, "");
  SetDlgItemText(IDC_STATUS_SOURCE, "");
}
