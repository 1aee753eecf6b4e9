// The parts of dialogs that are the same on every host: the message map, the
// owner, data exchange and the template's drop-down items.
#include "cdialog.h"

#include "backend.h"
#include "cwinapp.h"
#include "resources.h"

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT templateId, CWnd* parent) : m_templateId(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog() { DestroyWindow(); }

HWND CDialog::OwnerWindow(CWnd* parent) const {
  if (parent != nullptr) return parent->m_hWnd;
  CWnd* mainWindow = AfxGetMainWnd();
  if (mainWindow != this && mainWindow != nullptr) return mainWindow->m_hWnd;
  return nullptr;
}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
  CDataExchange exchange(this, saveAndValidate);
  DoDataExchange(&exchange);
  return TRUE;
}

BOOL CDialog::OnInitDialog() {
  // The drop-down items of the template, from the same lines as the resource.
  if (const framework::DialogTemplate* dialogTemplate =
          framework::FindDialogTemplate(static_cast<int>(m_templateId))) {
    for (std::size_t i = 0; i < dialogTemplate->initItemCount; ++i) {
      const framework::InitItem& item = dialogTemplate->initItems[i];
      CComboBox list;
      if (list.Attach(framework::DialogControl(m_hWnd, item.controlId))) {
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
