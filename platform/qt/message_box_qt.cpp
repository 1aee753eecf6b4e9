// Message boxes on QMessageBox, with the buttons in the Win32 order and ids.
#include <QMessageBox>
#include <QPushButton>
#include <utility>
#include <vector>

#include "backend.h"
#include "cwnd.h"
#include "qt_window.h"

namespace {

// Labels in the Win32 button order, paired with the id each returns. Any other button type, MB_OK
// included, gets a single OK.
std::vector<std::pair<const char*, int>> ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {{"OK", IDOK}, {"Cancel", IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
      return {{"&Abort", IDABORT}, {"&Retry", IDRETRY}, {"&Ignore", IDIGNORE}};
    case MB_YESNO:
      return {{"&Yes", IDYES}, {"&No", IDNO}};
    default:
      return {{"OK", IDOK}};
  }
}

QMessageBox::Icon IconOfType(UINT type) {
  // Only the icon bits of type are read; a value matching none of the four cases shows no icon.
  switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
      return QMessageBox::Critical;
    case MB_ICONQUESTION:
      return QMessageBox::Question;
    case MB_ICONWARNING:
      return QMessageBox::Warning;
    case MB_ICONINFORMATION:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

}  // namespace

int framework::ShowSystemMessageBox(HWND owner, const char* text, const char* caption,
                                    UINT type) {
  QMessageBox box(framework::ToWidget(owner));
  box.setWindowTitle(QString::fromUtf8(caption));
  box.setTextFormat(Qt::PlainText);
  box.setText(QString::fromUtf8(text));
  box.setIcon(IconOfType(type));

  // Every button has the same role, so they stay in the order added.
  std::vector<std::pair<QPushButton*, int>> buttons;
  for (const auto& [label, id] : ButtonsOf(type)) {
    buttons.emplace_back(box.addButton(QString::fromLatin1(label), QMessageBox::ActionRole), id);
  }
  // The default-button bits shifted down give a zero-based index. MB_DEFBUTTON2 (0x100) gives 1,
  // the second button. An index past the last button falls back to the first.
  const std::size_t defaultIndex = ((type & MB_DEFMASK) >> 8) < buttons.size()
                                       ? ((type & MB_DEFMASK) >> 8)
                                       : 0;
  box.setDefaultButton(buttons[defaultIndex].first);
  // A lone button answers Escape. Otherwise only a Cancel button does, so Yes/No and
  // Abort/Retry/Ignore boxes get no escape button.
  if (buttons.size() == 1) box.setEscapeButton(buttons.front().first);
  for (const auto& [button, id] : buttons) {
    if (id == IDCANCEL) box.setEscapeButton(button);
  }

  box.exec();
  // Maps the button the user clicked back to the Win32 id stored beside it.
  for (const auto& [button, id] : buttons) {
    if (box.clickedButton() == button) return id;
  }
  // Closed without a button: the escape button's answer where there is one.
  return buttons.size() == 1 ? buttons.front().second : IDCANCEL;
}
