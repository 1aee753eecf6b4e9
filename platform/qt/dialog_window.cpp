/*
 * Builds a Qt dialog window from a dialog template and turns its events into window messages for
 * the owning CDialog. The constructor sets a fixed client size from the template's dialog units
 * and the font's base units. BuildControls then makes one widget per template entry, places it,
 * orders its tab stop and files it by id in m_controls for Control() to find. Clicks, edits,
 * Escape, close requests, paints and window-menu picks all reach the owner through SendMessage, so
 * CWnd's routing decides what happens; nothing here ends the dialog itself.
 */
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>

#include "cdialog.h"
#include "cwinapp.h"
#include "label_fit.h"
#include "qt_window.h"
#include "window_styles.h"

namespace framework {

namespace {

constexpr const char* kIdProperty = "vidmendControlId";
constexpr const char* kEditedProperty = "vidmendEdited";

QString FromText(const char* text) { return QString::fromUtf8(text ? text : ""); }

// Right and bottom are exclusive: a box 10 wide at x 5 gets right 15, where QRect::right() would
// give 14.
ControlBox BoxOf(const QRect& area) {
  return {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}

}  // namespace

// Null, and widgets not built from the template, read as IDC_STATIC.
int ControlIdOf(const QWidget* widget) {
  const QVariant id = widget ? widget->property(kIdProperty) : QVariant();
  return id.isValid() ? id.toInt() : IDC_STATIC;
}

DialogBaseUnits BaseUnitsOf(const QFont& font) {
  const QFontMetrics metrics(font);
  const int advance =
      metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // An advance of 338 pixels gives (338 / 26 + 1) / 2 = 7 pixels per character.
  return {AverageCharWidth(advance), metrics.height()};
}

DialogWindow::DialogWindow(CDialog& owner, const DialogTemplate& dialogTemplate, QWidget* parent)
    : QDialog(parent), m_owner(owner), m_template(dialogTemplate) {
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (m_template.style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (m_template.style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
  if (m_template.style & WS_MAXIMIZEBOX) flags |= Qt::WindowMaximizeButtonHint;
  setWindowFlags(flags);
  setWindowTitle(FromText(m_template.caption));
  setSizeGripEnabled(false);

  // The template names a Windows shell font; the desktop's own family at the
  // template's size stands in for it.
  QFont dialogFont = QApplication::font();
  if (m_template.fontPoints > 0) dialogFont.setPointSize(m_template.fontPoints);
  setFont(dialogFont);

  const PixelRect client =
      DialogUnitsToPixels(0, 0, m_template.cx, m_template.cy, BaseUnitsOf(dialogFont));
  // Only the client size comes from the template, and it is fixed: the user cannot resize the
  // dialog.
  setFixedSize(client.width, client.height);

  BuildControls();

  // The window menu from the keyboard, wherever the focus is.
  for (const QKeySequence& keys :
       {QKeySequence(Qt::SHIFT | Qt::Key_F10), QKeySequence(Qt::ALT | Qt::Key_Space)}) {
    auto* shortcut = new QShortcut(keys, this);
    connect(shortcut, &QShortcut::activated, this,
            [this] { ShowWindowMenu(mapToGlobal(QPoint(0, 0))); });
  }
}

QWidget* DialogWindow::Control(int id) const {
  const auto found = m_controls.find(id);
  return found == m_controls.end() ? nullptr : found->second;
}

void DialogWindow::BuildControls() {
  const DialogBaseUnits base = BaseUnitsOf(font());
  QWidget* previousTabStop = nullptr;
  std::vector<QWidget*> groupBoxes;
  for (std::size_t i = 0; i < m_template.controlCount; ++i) {
    const ControlTemplate& control = m_template.controls[i];
    QWidget* widget = MakeControl(control);
    if (widget == nullptr) continue;
    widget->setProperty(kIdProperty, control.id);
    widget->setProperty("vidmendTemplateIndex", static_cast<int>(i));
    // With a duplicate id, emplace keeps the first control.
    if (control.id != IDC_STATIC) m_controls.emplace(control.id, widget);

    const PixelRect pixels = DialogUnitsToPixels(control.x, control.y, control.cx, control.cy, base);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      // The template's height includes the open list; the closed box is one line.
      widget->setGeometry(pixels.x, pixels.y, pixels.width, combo->sizeHint().height());
    } else if (qobject_cast<QLabel*>(widget) && control.iconId != 0) {
      const int side = GetSystemMetrics(SM_CXICON);
      widget->setGeometry(pixels.x, pixels.y, side, side);
    } else {
      widget->setGeometry(pixels.x, pixels.y, pixels.width, pixels.height);
    }
    if (qobject_cast<QGroupBox*>(widget)) groupBoxes.push_back(widget);

    if (control.style & WS_DISABLED) widget->setEnabled(false);
    if (!(control.style & WS_VISIBLE)) widget->hide();

    // Tab order follows the template's order of tab stops. The first tab stop gets the focus on
    // show unless OnInitDialog declines it.
    if (control.style & WS_TABSTOP) {
      widget->setFocusPolicy(Qt::StrongFocus);
      if (previousTabStop != nullptr) QWidget::setTabOrder(previousTabStop, widget);
      previousTabStop = widget;
      if (!m_initialFocus) m_initialFocus = widget;
    } else if (widget->focusPolicy() != Qt::NoFocus) {
      widget->setFocusPolicy(Qt::ClickFocus);
    }
  }
  // A group box only frames: it stays behind the controls and lets clicks through.
  for (QWidget* box : groupBoxes) {
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->lower();
  }
  // Runs last, because each label is checked against every other control's final box.
  WidenCutLabels();
}

void DialogWindow::WidenCutLabels() {
  const QList<QWidget*> controls = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
    if (label->text().isEmpty()) continue;  // an icon
    std::vector<ControlBox> others;
    for (QWidget* control : controls) {
      if (control != label) others.push_back(BoxOf(control->geometry()));
    }
    const int textWidth = label->fontMetrics().horizontalAdvance(label->text());
    // The right edge comes from FittedLabelRight, given the text's width, the boxes of the other
    // controls (hidden ones included) and the dialog's width. The label keeps its height.
    const int right = FittedLabelRight(BoxOf(label->geometry()), textWidth, others, width());
    label->resize(right - label->x(), label->height());
  }
}

QWidget* DialogWindow::MakeControl(const ControlTemplate& control) {
  const QString windowClass = QString::fromLatin1(control.windowClass).toLower();
  const QString text = FromText(control.text);
  const int id = control.id;

  if (windowClass == QLatin1String("edit")) {
    auto* edit = new QLineEdit(text, this);
    edit->setFrame(control.style & WS_BORDER);
    // textChanged also fires on SetDlgItemText, so changes made in code send EN_CHANGE too.
    connect(edit, &QLineEdit::textChanged, this, [this, id] { SendCommand(id, EN_CHANGE); });
    return edit;
  }
  if (windowClass == QLatin1String("button")) {
    const std::uint32_t kind = control.style & BS_TYPEMASK;
    if (kind == BS_GROUPBOX) {
      auto* box = new QGroupBox(text, this);
      box->setFocusPolicy(Qt::NoFocus);
      return box;
    }
    if (kind == BS_AUTOCHECKBOX || kind == BS_CHECKBOX) {
      auto* check = new QCheckBox(text, this);
      connect(check, &QCheckBox::clicked, this, [this, id] { SendCommand(id, BN_CLICKED); });
      return check;
    }
    // Any other button kind becomes a push button. autoDefault lets a focused one take Enter, and
    // only BS_DEFPUSHBUTTON is the default.
    auto* button = new QPushButton(text, this);
    button->setAutoDefault(true);
    button->setDefault(kind == BS_DEFPUSHBUTTON);
    connect(button, &QPushButton::clicked, this, [this, id] { SendCommand(id, BN_CLICKED); });
    return button;
  }
  if (windowClass == QLatin1String("static")) {
    auto* label = new QLabel(this);
    if ((control.style & SS_TYPEMASK) == SS_ICON) {
      HICON icon = AfxGetApp() ? AfxGetApp()->LoadIcon(static_cast<UINT>(control.iconId))
                               : nullptr;
      if (QIcon* qicon = IconOf(icon)) {
        const int side = GetSystemMetrics(SM_CXICON);
        label->setPixmap(qicon->pixmap(side, side));
      }
      return label;
    }
    // File names are shown as they are, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    // Marks the label for middle elision in SetTextOf, holding the template text as its whole
    // text.
    if (control.style & SS_PATHELLIPSIS) label->setProperty(kWholeTextProperty, text);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
  }
  if (windowClass == QLatin1String("combobox")) {
    auto* combo = new QComboBox(this);
    // The low two bits give the kind; only CBS_DROPDOWN and CBS_SIMPLE make an editable box.
    const std::uint32_t kind = control.style & 0x3u;
    combo->setEditable(kind == CBS_DROPDOWN || kind == CBS_SIMPLE);
    // NoInsert keeps Enter from adding typed text as an item. Duplicates are allowed, so AddString
    // may add the same name twice.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setDuplicatesEnabled(true);
    if (combo->lineEdit() != nullptr) {
      combo->lineEdit()->setText(text);
      // Typing into the field leaves no item selected.
      connect(combo->lineEdit(), &QLineEdit::textEdited, combo,
              [combo] { combo->setProperty(kEditedProperty, true); });
    }
    connect(combo, &QComboBox::activated, combo,
            [combo] { combo->setProperty(kEditedProperty, false); });
    return combo;
  }
  return nullptr;
}

void DialogWindow::SendCommand(int id, UINT code) {
  m_owner.SendMessage(WM_COMMAND, MakeCommandParam(static_cast<UINT>(id), code), 0);
}

// QDialog calls reject on Escape. It becomes an IDCANCEL command, so the owner's routing and
// handlers decide whether the dialog ends.
void DialogWindow::reject() { SendCommand(IDCANCEL, BN_CLICKED); }

void DialogWindow::accept() { SendCommand(IDOK, BN_CLICKED); }

void DialogWindow::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  // m_painting is true only while the owner handles WM_PAINT, the one time CPaintDC opens a
  // QPainter here. The base paint runs first, so the owner draws over it.
  m_painting = true;
  m_owner.SendMessage(WM_PAINT, 0, 0);
  m_painting = false;
}

void DialogWindow::closeEvent(QCloseEvent* event) {
  // The window stays until the dialog ends itself through its close command.
  event->ignore();
  // The title bar's close button takes the same path as the window menu's Close: a system command
  // that DefWindowProc turns into Cancel.
  m_owner.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
}

void DialogWindow::contextMenuEvent(QContextMenuEvent* event) {
  ShowWindowMenu(event->globalPos());
  event->accept();
}

void DialogWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (m_initialFocus) m_initialFocus->setFocus(Qt::OtherFocusReason);
}

void DialogWindow::ShowWindowMenu(const QPoint& globalPosition) {
  CMenu* systemMenu = m_owner.GetSystemMenu(FALSE);
  if (systemMenu == nullptr) return;
  // The menu is rebuilt from the owner's CMenu on each call, so items a dialog appended show up,
  // and the menu deletes itself once closed.
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (const CMenu::Item& item : systemMenu->Items()) {
    if (item.flags & MF_SEPARATOR) {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(QString::fromUtf8(item.text.c_str()));
    // A pick goes back as WM_SYSCOMMAND with the item's id, the same route as the close button.
    const UINT_PTR id = item.id;
    connect(action, &QAction::triggered, this,
            [this, id] { m_owner.SendMessage(WM_SYSCOMMAND, id, 0); });
  }
  menu->popup(globalPosition);
}

DialogWindow* DialogWindowOf(HWND window) {
  return dynamic_cast<DialogWindow*>(ToWidget(window));
}

}  // namespace framework
