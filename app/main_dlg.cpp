#include "main_dlg.h"

#include "copy_inputs.h"
#include "dialog_user_host.h"
#include "native_file_host.h"
#include "settings_store.h"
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
  return TRUE;
}

void CMainDlg::OnChangeFromDirectory() {
  // Editing the source folder has no further effect.
}

void CMainDlg::OnCopyFiles() {
  g_mainDlg = this;
  vidmend::NativeFileHost files;
  DialogUserHost user;
  vidmend::CopyOptions options;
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

    vidmend::CopyDirectory(vidmend::Host{files, user}, options);

    MainDlgSettingsView view(*this, m_dateFormatCombo);
    vidmend::SaveSettings(view, options);
  }
  MessageBox("Done", "Copying Complete", MB_OK);
}
