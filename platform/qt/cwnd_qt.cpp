// Control access, icons and painting of windows on Qt widgets.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include "cwnd.h"
#include "qt_window.h"

using framework::ToHwnd;
using framework::ToWidget;

namespace {

// Set on a combo box whose text was typed rather than picked; the combo boxes built in
// dialog_window.cpp write the same name.
constexpr const char* kEditedProperty = "vidmendEdited";

// Null for a handle that is no DialogWindow, or for an id without a control; the callers below
// then do nothing or report empty.
QWidget* ControlWidget(HWND dialog, int id) {
  if (framework::DialogWindow* window = framework::DialogWindowOf(dialog)) {
    return window->Control(id);
  }
  return nullptr;
}

// A path-ellipsis label reports its whole text, not the shortened text on screen. Any other widget
// gives its window title, and null gives an empty string.
QString TextOf(const QWidget* widget) {
  if (auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->text();
  if (auto* combo = qobject_cast<const QComboBox*>(widget)) return combo->currentText();
  if (auto* label = qobject_cast<const QLabel*>(widget)) {
    const QVariant whole = label->property(framework::kWholeTextProperty);
    return whole.isValid() ? whole.toString() : label->text();
  }
  if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
  if (auto* box = qobject_cast<const QGroupBox*>(widget)) return box->title();
  return widget ? widget->windowTitle() : QString();
}

void SetTextOf(QWidget* widget, const QString& text) {
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    edit->setText(text);
  } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    combo->setEditText(text);
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    if (label->property(framework::kWholeTextProperty).isValid()) {
      // Shortened in the middle, between whole letters, as the system's
      // path ellipsis does: both ends of a file name stay readable.
      label->setProperty(framework::kWholeTextProperty, text);
      // Elided to the label's width at this moment, as WidenCutLabels left it.
      label->setText(label->fontMetrics().elidedText(text, Qt::ElideMiddle, label->width()));
    } else {
      label->setText(text);
    }
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(text);
  } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
    box->setTitle(text);
  } else if (widget != nullptr) {
    widget->setWindowTitle(text);
  }
}

}  // namespace

namespace framework {

// Null when the dialog or the control is missing.
HWND DialogControl(HWND dialog, int id) { return ToHwnd(ControlWidget(dialog, id)); }

// Always 0: no message goes on to any default procedure.
LRESULT DefaultWindowHandling(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Qt moves, minimises and paints its widgets itself.
  (void)window;
  (void)message;
  (void)wParam;
  (void)lParam;
  return 0;
}

}  // namespace framework

void CWnd::GetDlgItemText(int id, CString& text) const {
  text = CString(TextOf(ControlWidget(m_hWnd, id)).toStdString());
}

void CWnd::SetDlgItemText(int id, const char* text) {
  QWidget* widget = ControlWidget(m_hWnd, id);
  if (widget == nullptr) return;
  // Null text clears the control.
  SetTextOf(widget, QString::fromUtf8(text ? text : ""));
  // Paint now: the caller may hold the thread for a long while.
  if (widget->isVisible()) widget->repaint();
}

UINT CWnd::IsDlgButtonChecked(int id) const {
  auto* button = qobject_cast<QAbstractButton*>(ControlWidget(m_hWnd, id));
  // Only a checkable button reads 1, so a push button always reads 0; there is no third state.
  return button != nullptr && button->isCheckable() && button->isChecked() ? 1u : 0u;
}

void CWnd::CheckDlgButton(int id, UINT check) {
  auto* button = qobject_cast<QAbstractButton*>(ControlWidget(m_hWnd, id));
  // Any nonzero check value checks the box. setChecked emits no clicked signal, so no BN_CLICKED
  // command follows.
  if (button != nullptr && button->isCheckable()) button->setChecked(check != 0);
}

// Either flag sets both sizes. An icon that IconOf cannot resolve adds nothing, and with neither
// icon the window gets an empty icon.
void CWnd::ShowWindowIcon(BOOL big) {
  (void)big;
  if (QWidget* widget = ToWidget(m_hWnd)) {
    // One window icon holds every size: the big icon's images first.
    QIcon combined;
    for (HICON part : {m_bigIcon, m_smallIcon}) {
      if (QIcon* qicon = framework::IconOf(part)) {
        for (const QSize& size : qicon->availableSizes()) combined.addPixmap(qicon->pixmap(size));
      }
    }
    widget->setWindowIcon(combined);
  }
}

BOOL CWnd::IsIconic() const {
  QWidget* widget = ToWidget(m_hWnd);
  return widget != nullptr && widget->isMinimized();
}

void CWnd::GetClientRect(CRect* rect) const {
  QWidget* widget = ToWidget(m_hWnd);
  *rect = CRect{};
  // The rect starts at 0,0 and spans the widget's size; without a widget it stays empty.
  if (widget != nullptr) {
    rect->right = widget->width();
    rect->bottom = widget->height();
  }
}

void CWnd::GetWindowText(CString& text) const {
  text = CString(TextOf(ToWidget(m_hWnd)).toStdString());
}

void CWnd::SetWindowText(const char* text) {
  if (QWidget* widget = ToWidget(m_hWnd)) widget->setWindowTitle(QString::fromUtf8(text));
}

int CComboBox::GetCurSel() const {
  auto* combo = qobject_cast<QComboBox*>(ToWidget(m_hWnd));
  if (combo == nullptr) return -1;
  // Typed text counts as no selection, even when it equals an item's text.
  if (combo->property(kEditedProperty).toBool()) return -1;
  return combo->currentIndex();
}

int CComboBox::SetCurSel(int index) {
  auto* combo = qobject_cast<QComboBox*>(ToWidget(m_hWnd));
  if (combo == nullptr) return -1;
  // The edited flag is cleared first. An index out of range, -1 included, clears the selection and
  // an editable box's text, and returns -1.
  combo->setProperty(kEditedProperty, false);
  if (index < 0 || index >= combo->count()) {
    combo->setCurrentIndex(-1);
    if (combo->isEditable()) combo->setEditText(QString());
    return -1;
  }
  combo->setCurrentIndex(index);
  return index;
}

int CComboBox::GetCount() const {
  auto* combo = qobject_cast<QComboBox*>(ToWidget(m_hWnd));
  return combo ? combo->count() : 0;
}

int CComboBox::AddString(const char* text) {
  auto* combo = qobject_cast<QComboBox*>(ToWidget(m_hWnd));
  if (combo == nullptr) return -1;
  // A list gains items without gaining a selection.
  const int before = combo->currentIndex();
  const QString editText = combo->isEditable() ? combo->currentText() : QString();
  combo->addItem(QString::fromUtf8(text ? text : ""));
  // Adding to an unselected box can make Qt select the new item, so the selection is undone and
  // the typed text put back. The returned index is the last one, because items are only appended.
  if (before == -1 && combo->currentIndex() != -1) {
    combo->setCurrentIndex(-1);
    if (combo->isEditable()) combo->setEditText(editText);
  }
  return combo->count() - 1;
}

BOOL CDC::DrawIcon(int x, int y, HICON icon) {
  auto* painter = reinterpret_cast<QPainter*>(m_hDC);
  QIcon* qicon = framework::IconOf(icon);
  // m_hDC holds a QPainter only inside a paint event, so outside one this returns FALSE. The icon
  // is drawn at SM_CXICON size, 32 pixels.
  if (painter == nullptr || qicon == nullptr) return FALSE;
  const int side = GetSystemMetrics(SM_CXICON);
  painter->drawPixmap(x, y, qicon->pixmap(side, side));
  return TRUE;
}

CPaintDC::CPaintDC(CWnd* window) {
  // Qt paints a widget only inside its paint event; elsewhere there is no context.
  framework::DialogWindow* dialog = window ? framework::DialogWindowOf(window->m_hWnd) : nullptr;
  if (dialog != nullptr && dialog->IsPainting()) {
    // The painter belongs to this object and is deleted with it, so a CPaintDC must not outlive
    // the paint handler.
    m_hDC = reinterpret_cast<HDC>(new QPainter(dialog));
  }
}

CPaintDC::~CPaintDC() { delete reinterpret_cast<QPainter*>(m_hDC); }

// Fixed sizes whatever the screen: 32 for large icons, 16 for small ones, and 0 for any other
// metric.
int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXICON:
    case SM_CYICON:
      return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
      return 16;
    default:
      return 0;
  }
}

void InitCommonControls() {
  // Qt's widgets need no registration.
}

namespace framework {
void ProcessPaintMessages() {
  // Paint and other pending events run but user input waits, so a long step can show its progress
  // without the user acting on the dialog midway.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
}  // namespace framework
