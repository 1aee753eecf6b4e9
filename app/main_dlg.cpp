#include "main_dlg.h"

#include <chrono>

#include "copy_inputs.h"
#include "dialog_user_host.h"
#include "end_of_pass_text.h"
#include "native_file_host.h"
#include "pass_plan.h"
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
  // An empty folder field is no folder: it would stand for the root of the disk.
  if (const char* missing = MissingFolderText(*this)) {
    CString title;
    GetWindowText(title);
    MessageBox(missing, title.str().c_str(), MB_OK | MB_ICONWARNING);
    return;
  }
  vidmend::NativeFileHost files;
  DialogUserHost user(*this);
  vidmend::CopyOptions options;
  const auto started = std::chrono::steady_clock::now();
  EndOfPassBox box;
  {
    // A second Copy Files or a Close while this pass runs (its prompts let
    // the dialog's messages through) is refused.
    CCommandHold hold(*this);

    options.dateFormat = DateFormatFromSelection(m_dateFormatCombo.GetCurSel());
    options.createSubDirs = IsDlgButtonChecked(IDC_CREATE_SUB_DIRS) == 1;
    options.copyFromSubDirs = IsDlgButtonChecked(IDC_COPY_FROM_SUB_DIRS) == 1;
    options.overwrite = IsDlgButtonChecked(IDC_OVERWRITE) == 1;

    // Texts are taken whole: a folder cut short could name another folder.
    options.fromDirectory = ItemText(*this, IDC_FROM_DIRECTORY);
    options.toDirectory = ItemText(*this, IDC_TO_DIRECTORY);
    options.toExtension = ItemText(*this, IDC_TO_EXTENSION);
    options.fromDirectory = vidmend::WithTrailingSeparator(options.fromDirectory, files.Separator());
    options.toDirectory = vidmend::WithTrailingSeparator(options.toDirectory, files.Separator());
    options.fromExtension = ItemText(*this, IDC_FROM_EXTENSION);

    // The count before the pass gives its progress a whole to measure against.
    const vidmend::PassPlan plan = vidmend::PlanPass(files, options, false);
    user.BeginPass(options, plan.files, plan.bytes);
    user.EndPass(vidmend::CopyDirectory(vidmend::Host{files, user}, options));
    PassRecord& record = user.Record();
    if (!options.copyFromSubDirs && record.copied.empty() && record.skipped.empty()) {
      record.sourceHasSubFolder = HasSubFolder(files, options.fromDirectory);
    }

    MainDlgSettingsView view(*this, m_dateFormatCombo);
    vidmend::SaveSettings(view, options);
    box = DescribePass(record, kSystemErrorWording);
  }
  if (std::chrono::steady_clock::now() - started > kLongPass && !framework::IsActiveWindow(*this)) {
    framework::DrawAttention(*this, box.caption, FirstLine(box.text));
  }
  framework::ShowTaskProgress(
      *this, box.warning ? framework::TaskProgress::Error : framework::TaskProgress::None, 100);
  MessageBox(box.text.c_str(), box.caption.c_str(), box.warning ? MB_OK | MB_ICONWARNING : MB_OK);
  framework::ShowTaskProgress(*this, framework::TaskProgress::None, 0);
}
