// The Qt side of the framework's windows: handles are widgets, and a dialog is a
// QDialog built from its template.
#pragma once

#include <QDialog>
#include <QPointer>
#include <map>

#include "cwnd.h"
#include "dialog_units.h"
#include "resources.h"

class CDialog;

namespace framework {

// A label made with SS_PATHELLIPSIS keeps its whole text in this property and
// shows it shortened in the middle where it is wider than the label.
inline constexpr const char* kWholeTextProperty = "vidmendWholeText";

inline QWidget* ToWidget(HWND window) { return reinterpret_cast<QWidget*>(window); }
inline HWND ToHwnd(QWidget* widget) { return reinterpret_cast<HWND>(widget); }
// The widget of a framework window, or nullptr while it has none.
inline QWidget* WidgetOf(const CWnd& window) { return ToWidget(window.m_hWnd); }

// The control id that a widget was made with, or IDC_STATIC.
int ControlIdOf(const QWidget* widget);

DialogBaseUnits BaseUnitsOf(const QFont& font);

class DialogWindow : public QDialog {
 public:
  DialogWindow(CDialog& owner, const DialogTemplate& dialogTemplate, QWidget* parent);

  QWidget* Control(int id) const;
  const DialogTemplate& Template() const { return m_template; }
  bool IsPainting() const { return m_painting; }
  void SetInitialFocus(QWidget* widget) { m_initialFocus = widget; }
  void ShowWindowMenu(const QPoint& globalPosition);

  void reject() override;
  void accept() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildControls();
  QWidget* MakeControl(const ControlTemplate& control);
  // Widens each static text whose text its box would cut, where there is room.
  void WidenCutLabels();
  void SendCommand(int id, UINT code);

  CDialog& m_owner;
  const DialogTemplate& m_template;
  std::map<int, QWidget*> m_controls;
  QPointer<QWidget> m_initialFocus;
  bool m_painting = false;
};

DialogWindow* DialogWindowOf(HWND window);
QIcon* IconOf(HICON icon);

}  // namespace framework
