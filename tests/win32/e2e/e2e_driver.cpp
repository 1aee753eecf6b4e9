// Drives the running Vidmend.exe from outside, as a user would, one step per
// call, so that the end-to-end script can check files and the registry and take
// screenshots between the steps. Every wait has a time limit; every step prints
// one line and exits 0 when it held, 1 when it did not, 2 on a bad command line.
//
//   e2e_driver wait CAPTION SECONDS          a dialog with this caption appears
//   e2e_driver gone CAPTION SECONDS          no dialog with this caption is left
//   e2e_driver rect CAPTION                  prints its screen rectangle, WxH+X+Y
//   e2e_driver fields                        prints the main dialog's inputs
//   e2e_driver fill FROM FROM-EXT TO TO-EXT  types the four fields
//   e2e_driver enter                         Enter in the field that has the focus
//   e2e_driver answer CAPTION BUTTON TEXT OWNER SECONDS [HOLD]
//                                            a message box with CAPTION whose text
//                                            holds TEXT (each of its parts between
//                                            "|") is answered with BUTTON
//                                            (ok, abort, retry, ignore), after HOLD
//                                            seconds (for a screenshot); OWNER is
//                                            "main" (owned by the main dialog,
//                                            which it disables) or "none"
//   e2e_driver title                         prints the main dialog's title, which
//                                            shows a pass's progress
//   e2e_driver about SECONDS [HOLD]          the window menu's About entry opens the
//                                            About box; its OK closes it again, after
//                                            HOLD seconds (for a screenshot)
//   e2e_driver close SECONDS                 the window's close command ends it
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kDialogClass[] = "#32770";
const char kMainCaption[] = "Vidmend";
const UINT kAboutCommand = 0x0010;
const UINT kReplyMs = 5000;

// The control ids of the main dialog.
const int kFromDirectory = 1000;
const int kToDirectory = 1001;
const int kCreateSubDirs = 1002;
const int kFromExtension = 1003;
const int kToExtension = 1004;
const int kCopyFromSubDirs = 1005;
const int kStatusTarget = 1006;
const int kStatusSource = 1007;
const int kDateFormat = 1008;
const int kOverwrite = 1009;

int Fail(const std::string& what) {
  std::printf("FAIL %s\n", what.c_str());
  std::fflush(stdout);
  return 1;
}

int Pass(const std::string& what) {
  std::printf("ok %s\n", what.c_str());
  std::fflush(stdout);
  return 0;
}

HWND FindDialog(const std::string& caption) {
  HWND found = FindWindowA(kDialogClass, caption.c_str());
  return found != nullptr && IsWindowVisible(found) ? found : nullptr;
}

HWND WaitForDialog(const std::string& caption, double seconds) {
  const DWORD deadline = GetTickCount() + static_cast<DWORD>(seconds * 1000);
  for (;;) {
    if (HWND found = FindDialog(caption)) return found;
    if (static_cast<LONG>(GetTickCount() - deadline) >= 0) return nullptr;
    Sleep(50);
  }
}

bool WaitUntilGone(HWND window, double seconds) {
  const DWORD deadline = GetTickCount() + static_cast<DWORD>(seconds * 1000);
  while (IsWindow(window)) {
    if (static_cast<LONG>(GetTickCount() - deadline) >= 0) return false;
    Sleep(50);
  }
  return true;
}

// Window text across processes, with a time limit in case the program hangs.
std::string TextOf(HWND window) {
  char buffer[1024] = {};
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutA(window, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer),
                           SMTO_ABORTIFHUNG, kReplyMs, &copied)) {
    return "<no reply>";
  }
  return std::string(buffer, copied);
}

bool SetText(HWND window, const std::string& text) {
  DWORD_PTR result = 0;
  return SendMessageTimeoutA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                             SMTO_ABORTIFHUNG, kReplyMs, &result) &&
         result == TRUE;
}

LRESULT Ask(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  DWORD_PTR result = 0;
  SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kReplyMs, &result);
  return static_cast<LRESULT>(result);
}

std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

BOOL CALLBACK CollectChild(HWND child, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
  return TRUE;
}

std::vector<HWND> ChildrenOf(HWND window) {
  std::vector<HWND> children;
  EnumChildWindows(window, CollectChild, reinterpret_cast<LPARAM>(&children));
  return children;
}

// The texts of a dialog's static controls, one a line: a message box's
// message, an About box's lines.
std::string StaticTexts(HWND dialog) {
  std::string texts;
  for (HWND child : ChildrenOf(dialog)) {
    if (_stricmp(ClassOf(child).c_str(), "Static") != 0) continue;
    // An icon's text is its resource id, not words.
    if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) continue;
    const std::string text = TextOf(child);
    if (text.empty()) continue;
    if (!texts.empty()) texts += '\n';
    texts += text;
  }
  return texts;
}

// A click on a dialog's button, posted: the handler may open a modal box, and
// a sent message would wait for it to close.
bool Click(HWND dialog, int buttonId) {
  HWND button = GetDlgItem(dialog, buttonId);
  if (button == nullptr) return false;
  return PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED),
                      reinterpret_cast<LPARAM>(button)) != 0;
}

int ButtonId(const std::string& name) {
  if (name == "ok") return IDOK;
  if (name == "abort") return IDABORT;
  if (name == "retry") return IDRETRY;
  if (name == "ignore") return IDIGNORE;
  return 0;
}

std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

int Usage() {
  std::fputs("usage: e2e_driver wait|gone|rect|title|fields|fill|enter|answer|about|close ...\n",
             stderr);
  return 2;
}

bool HoldsEveryPart(const std::string& text, const std::string& parts) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = parts.find('|', start);
    const std::string part = parts.substr(start, bar == std::string::npos ? bar : bar - start);
    if (text.find(part) == std::string::npos) return false;
    if (bar == std::string::npos) return true;
    start = bar + 1;
  }
}

HWND MainDialog() { return WaitForDialog(kMainCaption, 10); }

int Wait(const std::string& caption, double seconds) {
  return WaitForDialog(caption, seconds) ? Pass("\"" + caption + "\" is open")
                                         : Fail("no \"" + caption + "\" window appeared");
}

int Gone(const std::string& caption, double seconds) {
  HWND window = FindDialog(caption);
  if (window != nullptr && !WaitUntilGone(window, seconds)) {
    return Fail("\"" + caption + "\" is still open");
  }
  return Pass("\"" + caption + "\" is closed");
}

int Rect(const std::string& caption) {
  HWND window = WaitForDialog(caption, 10);
  RECT r;
  if (window == nullptr || !GetWindowRect(window, &r)) return Fail("no \"" + caption + "\"");
  std::printf("%ldx%ld+%ld+%ld\n", r.right - r.left, r.bottom - r.top, r.left, r.top);
  return 0;
}

// The main dialog whatever its title says: the dialog with the status line.
BOOL CALLBACK FindMainByControls(HWND window, LPARAM found) {
  char className[16] = {};
  GetClassNameA(window, className, sizeof className);
  if (std::strcmp(className, kDialogClass) != 0 || !IsWindowVisible(window) ||
      GetDlgItem(window, kStatusSource) == nullptr || GetDlgItem(window, kFromDirectory) == nullptr) {
    return TRUE;
  }
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

int Title() {
  HWND main = nullptr;
  EnumWindows(FindMainByControls, reinterpret_cast<LPARAM>(&main));
  if (main == nullptr) return Fail("no main dialog");
  std::printf("%s\n", TextOf(main).c_str());
  return 0;
}

int Fields() {
  HWND main = MainDialog();
  if (main == nullptr) return Fail("no main dialog");
  const struct {
    const char* name;
    int id;
  } edits[] = {{"from directory", kFromDirectory},
               {"from extension", kFromExtension},
               {"to directory", kToDirectory},
               {"to extension", kToExtension},
               {"date format", kDateFormat},
               {"status source", kStatusSource},
               {"status target", kStatusTarget}};
  for (const auto& edit : edits) {
    std::printf("%s=%s\n", edit.name, TextOf(GetDlgItem(main, edit.id)).c_str());
  }
  const struct {
    const char* name;
    int id;
  } boxes[] = {{"copy from sub dirs", kCopyFromSubDirs},
               {"create sub dirs", kCreateSubDirs},
               {"overwrite", kOverwrite}};
  for (const auto& box : boxes) {
    const LRESULT state = Ask(GetDlgItem(main, box.id), BM_GETCHECK);
    std::printf("%s=%s\n", box.name, state == BST_CHECKED ? "checked" : "unchecked");
  }
  std::fflush(stdout);
  return 0;
}

int Fill(const std::string& from, const std::string& fromExtension, const std::string& to,
         const std::string& toExtension) {
  HWND main = MainDialog();
  if (main == nullptr) return Fail("no main dialog");
  const struct {
    int id;
    const std::string& text;
  } fields[] = {{kFromDirectory, from},
                {kFromExtension, fromExtension},
                {kToDirectory, to},
                {kToExtension, toExtension}};
  for (const auto& field : fields) {
    HWND edit = GetDlgItem(main, field.id);
    if (edit == nullptr || !SetText(edit, field.text) || TextOf(edit) != field.text) {
      return Fail("field " + std::to_string(field.id) + " does not take its text");
    }
  }
  return Pass("the four fields are filled");
}

// Enter goes to the field that has the keyboard focus, as a key press would;
// the dialog manager turns it into the default button's click.
int Enter() {
  HWND main = MainDialog();
  if (main == nullptr) return Fail("no main dialog");
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  HWND target = nullptr;
  if (GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &info) &&
      info.hwndFocus != nullptr && IsChild(main, info.hwndFocus)) {
    target = info.hwndFocus;
  } else {
    target = GetDlgItem(main, kFromDirectory);
  }
  const UINT scan = MapVirtualKeyA(VK_RETURN, MAPVK_VK_TO_VSC);
  if (!PostMessageA(target, WM_KEYDOWN, VK_RETURN, 1 | (scan << 16)) ||
      !PostMessageA(target, WM_KEYUP, VK_RETURN, 1 | (scan << 16) | (3u << 30))) {
    return Fail("Enter could not be sent");
  }
  char id[16];
  std::snprintf(id, sizeof id, "%d", GetDlgCtrlID(target));
  return Pass(std::string("Enter pressed in control ") + id);
}

int Answer(const std::string& caption, const std::string& buttonName, const std::string& expected,
           const std::string& owner, double seconds, double hold) {
  const int buttonId = ButtonId(buttonName);
  if (buttonId == 0 || (owner != "main" && owner != "none")) return Usage();
  HWND box = WaitForDialog(caption, seconds);
  if (box == nullptr) return Fail("no \"" + caption + "\" box appeared");
  HWND main = FindDialog(kMainCaption);
  const std::string text = StaticTexts(box);
  std::printf("  \"%s\" says: %s\n", caption.c_str(), OneLine(text).c_str());
  std::string fault;
  if (!HoldsEveryPart(text, expected)) {
    fault = "\"" + caption + "\" does not say \"" + expected + "\"";
  } else if (owner == "main" && (main == nullptr || GetWindow(box, GW_OWNER) != main ||
                                 IsWindowEnabled(main))) {
    fault = "\"" + caption + "\" is not owned by the main dialog, or leaves it enabled";
  } else if (owner == "none" && GetWindow(box, GW_OWNER) != nullptr) {
    fault = "\"" + caption + "\" has an owner window";
  }
  if (!fault.empty()) {
    Click(box, buttonId);
    return Fail(fault);
  }
  Sleep(static_cast<DWORD>(hold * 1000));
  if (!Click(box, buttonId)) return Fail("\"" + caption + "\" has no " + buttonName + " button");
  if (!WaitUntilGone(box, seconds)) return Fail("\"" + caption + "\" stays open");
  return Pass("\"" + caption + "\" answered " + buttonName);
}

int About(double seconds, double hold) {
  HWND main = MainDialog();
  if (main == nullptr) return Fail("no main dialog");
  if (!PostMessageA(main, WM_SYSCOMMAND, kAboutCommand, 0)) return Fail("no window command");
  HWND about = WaitForDialog("About Vidmend", seconds);
  if (about == nullptr) return Fail("no \"About Vidmend\" box appeared");
  const std::string text = StaticTexts(about);
  std::printf("  \"About Vidmend\" says: %s\n", OneLine(text).c_str());
  const bool versionShown = text.find("Vidmend Version 1.2") != std::string::npos;
  const bool mainDisabled = !IsWindowEnabled(main);
  Sleep(static_cast<DWORD>(hold * 1000));
  if (!Click(about, IDOK) || !WaitUntilGone(about, seconds)) {
    return Fail("the About box does not close");
  }
  if (!versionShown) return Fail("the About box does not say \"Vidmend Version 1.2\"");
  if (!mainDisabled) return Fail("the main dialog took input while the About box was open");
  if (!IsWindow(main) || !IsWindowEnabled(main)) return Fail("the main dialog did not come back");
  return Pass("the About box opened and closed");
}

int Close(double seconds) {
  HWND main = MainDialog();
  if (main == nullptr) return Fail("no main dialog");
  if (!PostMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0)) return Fail("no window command");
  if (!WaitUntilGone(main, seconds)) return Fail("the main dialog stays open");
  return Pass("the main dialog closed");
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage();
  const std::string& command = args[0];
  const auto seconds = [&](std::size_t at) { return std::atof(args[at].c_str()); };
  if (command == "wait" && args.size() == 3) return Wait(args[1], seconds(2));
  if (command == "gone" && args.size() == 3) return Gone(args[1], seconds(2));
  if (command == "rect" && args.size() == 2) return Rect(args[1]);
  if (command == "fields" && args.size() == 1) return Fields();
  if (command == "fill" && args.size() == 5) return Fill(args[1], args[2], args[3], args[4]);
  if (command == "enter" && args.size() == 1) return Enter();
  if (command == "answer" && (args.size() == 6 || args.size() == 7)) {
    return Answer(args[1], args[2], args[3], args[4], seconds(5),
                  args.size() == 7 ? seconds(6) : 0);
  }
  if (command == "title" && args.size() == 1) return Title();
  if (command == "about" && args.size() == 2) return About(seconds(1), 0);
  if (command == "about" && args.size() == 3) return About(seconds(1), seconds(2));
  if (command == "close" && args.size() == 2) return Close(seconds(1));
  return Usage();
}
