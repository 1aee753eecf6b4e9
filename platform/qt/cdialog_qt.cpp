#include <QComboBox>

#include "cdialog.h"
#include "cwinapp.h"
#include "qt_window.h"

using framework::DialogWindow;

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT templateId, CWnd* parent) : m_templateId(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog() { DestroyWindow(); }

bool CDialog::MakeWindow(CWnd* parent) {
  if (m_hWnd != nullptr) return false;
  const framework::DialogTemplate* dialogTemplate =
      framework::FindDialogTemplate(static_cast<int>(m_templateId));
  if (dialogTemplate == nullptr) return false;
  if (parent == nullptr) {
    // A dialog without a parent is owned by the main window, as a modal box is.
    CWnd* mainWindow = AfxGetMainWnd();
    if (mainWindow != this && mainWindow != nullptr && mainWindow->m_hWnd != nullptr) {
      parent = mainWindow;
    }
  }
  QWidget* parentWidget = parent ? framework::WidgetOf(*parent) : nullptr;
  auto* window = new DialogWindow(*this, *dialogTemplate, parentWidget);
  m_hWnd = framework::ToHwnd(window);
  if (!OnInitDialog()) window->SetInitialFocus(nullptr);
  return true;
}

std::intptr_t CDialog::DoModal() {
  if (!MakeWindow(m_pParentWnd)) return -1;
  m_modal = true;
  const int result = framework::DialogWindowOf(m_hWnd)->exec();
  m_modal = false;
  DestroyWindow();
  return result;
}

BOOL CDialog::Create(CWnd* parent) {
  if (!MakeWindow(parent ? parent : m_pParentWnd)) return FALSE;
  framework::WidgetOf(*this)->show();
  return TRUE;
}

void CDialog::DestroyWindow() {
  if (m_hWnd == nullptr) return;
  QWidget* widget = framework::WidgetOf(*this);
  DetachChildren();
  m_hWnd = nullptr;
  delete widget;
}

void CDialog::EndDialog(int result) {
  if (DialogWindow* window = framework::DialogWindowOf(m_hWnd)) window->done(result);
}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
  CDataExchange exchange(this, saveAndValidate);
  DoDataExchange(&exchange);
  return TRUE;
}

BOOL CDialog::OnInitDialog() {
  if (DialogWindow* window = framework::DialogWindowOf(m_hWnd)) {
    const framework::DialogTemplate& dialogTemplate = window->Template();
    for (std::size_t i = 0; i < dialogTemplate.initItemCount; ++i) {
      const framework::InitItem& item = dialogTemplate.initItems[i];
      CComboBox list;
      if (list.Attach(framework::ToHwnd(window->Control(item.controlId)))) {
        list.AddString(item.text);
        list.Detach();
      }
    }
  }
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::DoDataExchange(CDataExchange* pDX) { (void)pDX; }

void CDialog::OnOK() {
  UpdateData(TRUE);
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::OnPaint() { DefWindowProc(WM_PAINT, 0, 0); }
