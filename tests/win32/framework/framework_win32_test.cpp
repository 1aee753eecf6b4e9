// The dialog framework on real Win32 windows, with the program's resources.
#include <gtest/gtest.h>

#include <functional>
#include <vector>
#include <string>

#include "framework.h"
#include "framework_testing.h"
#include "native_probe.h"
#include "resource.h"

namespace {

// A dialog that counts what its handlers receive, so each test can tell which messages reached the
// message map and which were refused. onInit lets a test act once the window and its controls
// exist.
class ProbeDialog : public CDialog {
 public:
  // The default opens the main template. Any other id loads that template instead. An id with no
  // template makes Create and DoModal fail, as AMissingTemplateFails checks.
  explicit ProbeDialog(UINT templateId = IDD_MAIN_DIALOG, CWnd* parent = nullptr)
      : CDialog(templateId, parent) {}

  // The base runs first, so whatever it sets up is in place before the test's callback runs. With
  // no callback set, the dialog only initialises.
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    if (onInit) onInit(*this);
    return TRUE;
  }
  void DoDataExchange(CDataExchange* pDX) override {
    // The drop-down is bound only for the main template. Other templates, such as the about box,
    // are created without binding it.
    if (TemplateId() == IDD_MAIN_DIALOG) DDX_Control(pDX, IDC_DATE_FORMAT, combo);
  }
  // The call is counted, then handed to the base so the dialog still ends.
  // EndsWithTheCommandThatEndedIt relies on this to get IDCANCEL back from DoModal.
  void OnCancel() override {
    ++cancels;
    CDialog::OnCancel();
  }
  // IDOK is mapped here, so a click on it is only counted and does not end the dialog; the modal
  // test shows the dialog stays after IDOK.
  void OnCopy() { ++copies; }
  void OnSysCommand(UINT id, LPARAM lParam) {
    // Windows uses the low four bits of window-menu command ids itself, so they are masked off
    // before comparing. Every other command goes to the base, which is how SC_CLOSE reaches
    // OnCancel.
    if ((id & 0xFFF0u) == IDM_ABOUTBOX) {
      ++abouts;
    } else {
      CDialog::OnSysCommand(id, lParam);
    }
  }

  // Empty unless a test sets it before Create or DoModal. When set, it is called during
  // initialisation with this dialog.
  std::function<void(ProbeDialog&)> onInit;
  CComboBox combo;
  // Each counter starts at zero per dialog object; DialogTest builds a fresh dialog for every
  // test.
  int copies = 0;
  int cancels = 0;
  int abouts = 0;

  DECLARE_MESSAGE_MAP()
};

// Only the window menu and IDOK are mapped. IDCANCEL is not, yet the modal test shows it still
// reaches OnCancel.
BEGIN_MESSAGE_MAP(ProbeDialog, CDialog)
  ON_WM_SYSCOMMAND()
  ON_BN_CLICKED(IDOK, OnCopy)
END_MESSAGE_MAP()

TEST(Win32Resources, TheProgramCarriesItsResources) {
  // These confirm that the dialog templates are linked into the test executable itself.
  EXPECT_TRUE(probe::HasDialogResource(IDD_ABOUTBOX));
  EXPECT_TRUE(probe::HasDialogResource(IDD_MAIN_DIALOG));
  // The same string is read twice: once straight from the module, and once through the framework's
  // CString loader.
  EXPECT_EQ(probe::StringResource(IDS_ABOUTBOX), "&About Vidmend...");
  CString text;
  EXPECT_TRUE(text.LoadString(IDS_ABOUTBOX));
  EXPECT_EQ(text.str(), "&About Vidmend...");

  CWinApp app;
  // A real icon handle proves the icon resource loads; the system's icon width is checked
  // alongside it.
  EXPECT_NE(app.LoadIcon(IDR_MAINFRAME), nullptr);
  EXPECT_GT(GetSystemMetrics(SM_CXICON), 0);
}

TEST(Win32Resources, VersionRecordIsOnePointTwo) {
  // The fixed binary block and the string table are both compared, since they are stored
  // separately in the version record.
  EXPECT_EQ(probe::FixedFileVersion(), "1.2.0.0 os=4 type=1");
  const std::pair<const char*, const char*> texts[] = {
      {"FileVersion", "1.2.0.0"},
      {"ProductVersion", "1.2.0.0"},
      {"FileDescription", "corrects SDR-S26 mpg files"},
      {"ProductName", "Vidmend"},
      {"InternalName", "Vidmend.exe"},
      {"OriginalFilename", "Vidmend.exe"},
  };
  // Streaming the key name labels whichever entry fails.
  for (const auto& [name, value] : texts) EXPECT_EQ(probe::VersionText(name), value) << name;
}

TEST(Win32Resources, ManifestMakesUtf8TheAnsiCodePage) {
  // The test skips only when both hold. On Windows, a code page other than 65001 is a failure.
  if (probe::AnsiCodePage() != 65001 && probe::RunningUnderWine()) {
    GTEST_SKIP() << "this Wine does not apply a manifest's activeCodePage";
  }
  EXPECT_EQ(probe::AnsiCodePage(), 65001u);
}

class DialogTest : public ::testing::Test {
 protected:
  // Every test gets a newly created modeless dialog. A failed Create stops the test before its
  // body runs.
  void SetUp() override { ASSERT_TRUE(dialog.Create()); }

  ProbeDialog dialog;
};

TEST_F(DialogTest, ControlsComeFromTheTemplate) {
  CString caption;
  dialog.GetWindowText(caption);
  EXPECT_EQ(caption.str(), "Vidmend");
  EXPECT_TRUE(probe::IsVisible(dialog.m_hWnd));
  const std::pair<int, const char*> classes[] = {
      {IDC_FROM_DIRECTORY, "Edit"}, {IDC_DATE_FORMAT, "ComboBox"}, {IDOK, "Button"},
      {IDC_STATUS_SOURCE, "Static"}};
  for (const auto& [id, windowClass] : classes) {
    CWnd* item = dialog.GetDlgItem(id);
    ASSERT_NE(item, nullptr) << id;
    EXPECT_EQ(probe::ClassOf(item->m_hWnd), windowClass) << id;
  }
  // An id that no control in the template carries yields null, not an error.
  EXPECT_EQ(dialog.GetDlgItem(4242), nullptr);

  // The drop-down gets the template's four items and no selection.
  ASSERT_NE(dialog.combo.m_hWnd, nullptr);
  // Four items and GetCurSel of -1 show that the template's list was loaded but nothing is
  // selected yet.
  EXPECT_EQ(dialog.combo.GetCount(), 4);
  EXPECT_EQ(dialog.combo.GetCurSel(), -1);
}

TEST_F(DialogTest, TitleShowsProgressAndTheTaskbarButtonLeavesTheWindowAlone) {
  // The middle dot and the dash are outside ASCII, so an exact round trip shows window text keeps
  // UTF-8 intact.
  const std::string progress = "3 of 12 \u00b7 42 % \u2014 Vidmend";
  dialog.SetWindowText(progress.c_str());
  CString title;
  dialog.GetWindowText(title);
  EXPECT_EQ(title.str(), progress);
  // Every state, whether or not a taskbar is there to show it.
  for (const framework::TaskProgress state :
       {framework::TaskProgress::Normal, framework::TaskProgress::Paused,
        framework::TaskProgress::Error, framework::TaskProgress::None}) {
    // Each state is set at 42 percent. The test only checks that none of them alters the title or
    // hides the window.
    framework::ShowTaskProgress(dialog, state, 42);
  }
  framework::DrawAttention(dialog, "Copying Complete", "Done");
  dialog.GetWindowText(title);
  EXPECT_EQ(title.str(), progress);
  EXPECT_TRUE(probe::IsVisible(dialog.m_hWnd));
  // The caption is restored so later checks on the same window see the plain title.
  dialog.SetWindowText("Vidmend");
}

TEST_F(DialogTest, TextsChecksAndSelectionsRoundTrip) {
  // 3 + 300 + 1 gives a 304-character path, longer than MAX_PATH. Getting it back whole shows the
  // field does not truncate it.
  const std::string longPath = "C:\\" + std::string(300, 'v') + "\\";
  dialog.SetDlgItemText(IDC_FROM_DIRECTORY, longPath.c_str());
  dialog.SetDlgItemText(IDC_STATUS_SOURCE, "MOV001.MPG");
  CString text;
  dialog.GetDlgItemText(IDC_FROM_DIRECTORY, text);
  EXPECT_EQ(text.str(), longPath);
  dialog.GetDlgItemText(IDC_STATUS_SOURCE, text);
  EXPECT_EQ(text.str(), "MOV001.MPG");

  EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_OVERWRITE), 0u);
  dialog.CheckDlgButton(IDC_OVERWRITE, 1);
  EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_OVERWRITE), 1u);

  // Index 3 is the fourth and last item, whose text is then read back through the control.
  EXPECT_EQ(dialog.combo.SetCurSel(3), 3);
  EXPECT_EQ(dialog.combo.GetCurSel(), 3);
  dialog.GetDlgItemText(IDC_DATE_FORMAT, text);
  EXPECT_EQ(text.str(), "yyyymmdd");
  // Index 7 is past the end, so it returns -1 and leaves no selection.
  EXPECT_EQ(dialog.combo.SetCurSel(7), -1);
  EXPECT_EQ(dialog.combo.GetCurSel(), -1);
}

TEST_F(DialogTest, MessageMapTakesTheSystemsMessages) {
  probe::SendCommand(dialog.m_hWnd, IDOK);  // Copy Files button, or Enter
  EXPECT_EQ(dialog.copies, 1);
  EXPECT_EQ(dialog.cancels, 0);
  probe::SendSysCommand(dialog.m_hWnd, IDM_ABOUTBOX);
  EXPECT_EQ(dialog.abouts, 1);
  probe::SendSysCommand(dialog.m_hWnd, 0xF060);  // SC_CLOSE: the dialog's Cancel
  EXPECT_EQ(dialog.cancels, 1);
}

TEST_F(DialogTest, AHeldWindowRefusesCommandsThatWouldEndOrRestartIt) {
  {
    // The hold lasts only for this block. Commands that would end the dialog are dropped while it
    // is alive.
    CCommandHold hold(dialog);
    probe::SendCommand(dialog.m_hWnd, IDOK);
    probe::SendCommand(dialog.m_hWnd, IDCANCEL);
    probe::SendSysCommand(dialog.m_hWnd, 0xF060);
    // The about command neither ends nor restarts the window, so the hold lets it through.
    probe::SendSysCommand(dialog.m_hWnd, IDM_ABOUTBOX);  // not refused
    EXPECT_EQ(dialog.copies, 0);
    EXPECT_EQ(dialog.cancels, 0);
    EXPECT_EQ(dialog.abouts, 1);
  }
  // Once the hold is gone, IDOK is counted again.
  probe::SendCommand(dialog.m_hWnd, IDOK);
  EXPECT_EQ(dialog.copies, 1);
}

TEST_F(DialogTest, WindowMenuShowsTheAppendedItems) {
  CMenu* menu = dialog.GetSystemMenu(FALSE);
  ASSERT_NE(menu, nullptr);
  const int before = probe::MenuItemCount(dialog.m_hWnd);
  ASSERT_GT(before, 0);
  // A separator goes first, so the new text sits at before + 1, one past it.
  EXPECT_TRUE(menu->AppendMenu(MF_SEPARATOR));
  EXPECT_TRUE(menu->AppendMenu(MF_STRING, IDM_ABOUTBOX, "&About Vidmend..."));
  EXPECT_EQ(probe::MenuItemCount(dialog.m_hWnd), before + 2);
  EXPECT_EQ(probe::MenuItemText(dialog.m_hWnd, before + 1), "&About Vidmend...");
  // A second call gives back the same wrapper object, not a new one.
  EXPECT_EQ(dialog.GetSystemMenu(FALSE), menu);
  EXPECT_EQ(menu->GetMenuItemID(1), static_cast<UINT>(IDM_ABOUTBOX));
}

TEST_F(DialogTest, IconsAreSetOnTheWindow) {
  CWinApp app;
  HICON icon = app.LoadIcon(IDR_MAINFRAME);
  ASSERT_NE(icon, nullptr);
  // nullptr means no icon of that size was set before, for both the large and the small icon.
  EXPECT_EQ(dialog.SetIcon(icon, TRUE), nullptr);
  EXPECT_EQ(dialog.SetIcon(icon, FALSE), nullptr);
  EXPECT_EQ(dialog.GetIcon(TRUE), icon);
  EXPECT_FALSE(dialog.IsIconic());
  CRect client;
  dialog.GetClientRect(&client);
  EXPECT_GT(client.Width(), 0);
}

TEST_F(DialogTest, MessageBoxesReachTheHookWithTheirOwner) {
  std::vector<framework::MessageBoxCall> calls;
  // The hook stands in for the real box and answers IDRETRY to every call, so no window appears.
  framework::SetMessageBoxHook([&](const framework::MessageBoxCall& call) {
    calls.push_back(call);
    return IDRETRY;
  });
  EXPECT_EQ(dialog.MessageBox("Done", "Vidmend", MB_OK), IDRETRY);
  // Even a raw MessageBoxA call reaches the hook, so it sees the system's boxes and not only the
  // framework's.
  EXPECT_EQ(MessageBoxA(nullptr, "question", "Warning", MB_ABORTRETRYIGNORE | MB_ICONQUESTION),
            IDRETRY);
  // The hook is cleared before any ASSERT can return early, so it never outlives the calls vector
  // it writes into.
  framework::SetMessageBoxHook({});
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].owner, dialog.m_hWnd);
  EXPECT_EQ(calls[0].caption, "Vidmend");
  EXPECT_EQ(calls[1].owner, nullptr);
  EXPECT_EQ(calls[1].type, MB_ABORTRETRYIGNORE | MB_ICONQUESTION);
}

TEST(Win32ModalDialog, EndsWithTheCommandThatEndedIt) {
  ProbeDialog dialog;
  dialog.onInit = [](ProbeDialog& self) {
    // Posted messages wait in the queue until the modal loop runs, then arrive in order.
    probe::PostCommand(self.m_hWnd, IDOK);      // taken by the map: the dialog stays
    probe::PostCommand(self.m_hWnd, IDCANCEL);  // ends it
  };
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(dialog.copies, 1);
  EXPECT_EQ(dialog.cancels, 1);
  // After DoModal returns, both the dialog's handle and its bound control's handle are cleared.
  EXPECT_EQ(dialog.m_hWnd, nullptr);
  EXPECT_EQ(dialog.combo.m_hWnd, nullptr);  // bound controls are let go
}

TEST(Win32ModalDialog, AnUnparentedDialogIsOwnedByTheMainWindow) {
  CWinApp app;
  ProbeDialog main;
  ASSERT_TRUE(main.Create());
  // The about dialog has no parent here, so the main window registered on the app becomes its
  // owner.
  app.m_pMainWnd = &main;
  ProbeDialog about(IDD_ABOUTBOX);
  probe::Window owner = nullptr;
  about.onInit = [&](ProbeDialog& self) {
    owner = probe::OwnerOf(self.m_hWnd);
    probe::PostCommand(self.m_hWnd, IDCANCEL);
  };
  EXPECT_EQ(about.DoModal(), IDCANCEL);
  EXPECT_EQ(owner, main.m_hWnd);
  // Cleared before main and app go out of scope.
  app.m_pMainWnd = nullptr;
}

TEST(Win32ModalDialog, AMissingTemplateFails) {
  ProbeDialog dialog(4711);
  // A template id with no resource makes DoModal return -1 and Create return false.
  EXPECT_EQ(dialog.DoModal(), -1);
  EXPECT_FALSE(dialog.Create());
}

}  // namespace

// Every static text of both dialogs shows its whole text in the system's
// dialog font, at any DPI the test runs with.
TEST(Win32Dialogs, EveryStaticTextShowsWhole) {
  // Both templates are created in turn, and each is destroyed before the next is made.
  for (UINT id : {IDD_MAIN_DIALOG, IDD_ABOUTBOX}) {
    ProbeDialog dialog(id);
    ASSERT_TRUE(dialog.Create());
    const std::vector<probe::Window> texts = probe::StaticTexts(dialog.m_hWnd);
    EXPECT_FALSE(texts.empty());
    for (probe::Window text : texts) {
      // The text is printed when it fails, to show which static is cut off.
      EXPECT_LE(probe::TextExtent(text), probe::Width(text)) << "\"" << probe::TextOf(text) << "\"";
    }
    dialog.DestroyWindow();
  }
}

TEST(Win32FolderField, TakesADroppedFolderOrTheFolderOfADroppedFile) {
  const std::string card = probe::NewScratchFolder("card");
  // The non-ASCII folder and file names check that dropped paths survive the trip through UTF-16.
  const std::string folder = card + "\\Karte März 日本";
  ASSERT_TRUE(probe::MakeFolder(folder));
  ASSERT_TRUE(probe::MakeFile(folder + "\\27 März Urlaub 日本.mpg"));

  ProbeDialog dialog;
  ASSERT_TRUE(dialog.Create());
  CWnd* field = dialog.GetDlgItem(IDC_FROM_DIRECTORY);
  // Only an edit becomes a folder field; a button and null are both refused.
  ASSERT_TRUE(framework::MakeFolderField(field));
  EXPECT_FALSE(framework::MakeFolderField(dialog.GetDlgItem(IDOK)));
  EXPECT_FALSE(framework::MakeFolderField(nullptr));

  const struct {
    const char* name;
    std::vector<std::string> paths;
    std::string text;  // the field's text afterwards
  } cases[] = {
      {"a folder", {folder}, folder},
      {"a file gives its folder", {folder + "\\27 März Urlaub 日本.mpg"}, folder},
      {"a path that does not exist", {card + "\\gone"}, "before"},
      {"two folders", {folder, card}, "before"},
  };
  for (const auto& c : cases) {
    // Each case starts from "before", so a drop that is ignored shows as unchanged text.
    dialog.SetDlgItemText(IDC_FROM_DIRECTORY, "before");
    probe::DropPaths(field->m_hWnd, c.paths);
    CString text;
    dialog.GetDlgItemText(IDC_FROM_DIRECTORY, text);
    EXPECT_EQ(text.str(), c.text) << c.name;
  }
  dialog.DestroyWindow();
}

TEST(Win32FolderField, SuggestsFoldersAsOneTypes) {
  // The probe makes a throwaway edit to check whether the shell's folder completion works on this
  // system.
  if (!probe::ShellCompletesFolders()) {
    GTEST_SKIP() << "the shell's auto-complete is a stub here (as in Wine)";
  }
  ProbeDialog dialog;
  ASSERT_TRUE(dialog.Create());
  ASSERT_TRUE(framework::MakeFolderField(dialog.GetDlgItem(IDC_TO_DIRECTORY)));
  EXPECT_TRUE(probe::SuggestsAfterTyping(dialog.GetDlgItem(IDC_TO_DIRECTORY)->m_hWnd, "C:\\Win"));
  dialog.DestroyWindow();
}
