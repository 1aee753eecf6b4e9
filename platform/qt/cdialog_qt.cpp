// Dialogs on QDialog windows built from the program's templates.
#include "cdialog.h"
#include "qt_window.h"

using framework::DialogWindow;

bool CDialog::MakeWindow(HWND owner) {
  // Refuses a dialog that already has a window, or whose template id has no template.
  if (m_hWnd != nullptr) return false;
  const framework::DialogTemplate* dialogTemplate =
      framework::FindDialogTemplate(static_cast<int>(m_templateId));
  if (dialogTemplate == nullptr) return false;
  auto* window = new DialogWindow(*this, *dialogTemplate, framework::ToWidget(owner));
  m_hWnd = framework::ToHwnd(window);
  // The controls exist and m_hWnd is set before OnInitDialog runs. A false return means it placed
  // the focus itself, so the first tab stop is not focused on show.
  if (!OnInitDialog()) window->SetInitialFocus(nullptr);
  return true;
}

std::intptr_t CDialog::DoModal() {
  if (!MakeWindow(OwnerWindow(m_pParentWnd))) return -1;
  const int result = framework::DialogWindowOf(m_hWnd)->exec();
  DestroyWindow();
  return result;
}

BOOL CDialog::Create(CWnd* parent) {
  if (!MakeWindow(OwnerWindow(parent ? parent : m_pParentWnd))) return FALSE;
  framework::WidgetOf(*this)->show();
  return TRUE;
}

void CDialog::DestroyWindow() {
  if (m_hWnd == nullptr) return;
  QWidget* widget = framework::WidgetOf(*this);
  DetachChildren();
  m_hWnd = nullptr;
  // Bound controls are detached first, so none keeps the handle of a widget deleted with this one.
  delete widget;
}

void CDialog::EndDialog(int result) {
  if (DialogWindow* window = framework::DialogWindowOf(m_hWnd)) window->done(result);
}
