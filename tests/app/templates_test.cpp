// The two dialog templates as built: ids, kinds, texts, places in dialog units,
// tab order, default button, fixed size and the drop-down's items.
#include <QtTest>

#include "about_dlg.h"
#include "app_test_support.h"
#include "dialog_units.h"
#include "main_dlg.h"

namespace {

// One row per template control: its id (-1 for static controls, which ControlIdOf must report
// too), the Qt class it must inherit, its text (nullptr where text is not checked), and its
// rectangle in dialog units, converted to pixels with the dialog's font.
struct Expected {
  int id;
  const char* kind;  // Qt class name
  const char* text;
  int x, y, cx, cy;
};

// The main dialog in template order.
const Expected kMainDialog[] = {
    {1000, "QLineEdit", "", 49, 19, 288, 13},
    {1005, "QCheckBox", "Copy from subdirectories too", 14, 38, 109, 10},
    {1003, "QLineEdit", "", 105, 52, 53, 14},
    {1001, "QLineEdit", "", 51, 93, 286, 12},
    {1004, "QLineEdit", "", 91, 111, 44, 12},
    {1002, "QCheckBox", "Put in date subdirectories", 15, 129, 97, 10},
    {1008, "QComboBox", nullptr, 226, 128, 109, 60},
    {1, "QPushButton", "Copy Files", 7, 173, 50, 16},
    {2, "QPushButton", "Close", 7, 200, 50, 16},
    {-1, "QLabel", "Directory:", 13, 21, 33, 8},
    {-1, "QLabel", "Directory:", 15, 94, 33, 8},
    {-1, "QLabel", "Copy files with extension:", 15, 55, 84, 8},
    {-1, "QLabel", "Change extension to:", 15, 113, 70, 8},
    {-1, "QGroupBox", "Where to find files:", 7, 7, 337, 69},
    {-1, "QGroupBox", "Where to copy the files to:", 7, 81, 337, 85},
    {1006, "QLabel", "...", 245, 178, 86, 8},
    {-1, "QLabel", "Copying file:", 63, 178, 41, 8},
    {1007, "QLabel", "...", 109, 178, 102, 8},
    {-1, "QLabel", "to", 223, 178, 8, 8},
    {-1, "QLabel", "Formatting date as:", 153, 130, 64, 8},
    {1009, "QCheckBox", "Overwrite existing files?", 15, 148, 93, 10},
};

// About box rows in template order; the icon row has null text, so its position is checked but not
// its size.
const Expected kAboutBox[] = {
    {-1, "QLabel", "Vidmend Version 1.2", 40, 14, 79, 8},
    {-1, "QLabel", "Copyright (C) 2009", 40, 26, 70, 8},
    {1, "QPushButton", "OK", 40, 58, 50, 16},
    {-1, "QLabel", nullptr, 11, 15, 20, 20},  // the icon
    {-1, "QLabel", "vidmend.example.org", 18, 42, 94, 8},
};

// Returns the text each widget kind shows; other kinds, such as a combo box, give an empty string,
// which is why the combo row carries null text.
QString WidgetText(QWidget* widget) {
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
  if (auto* box = qobject_cast<QGroupBox*>(widget)) return box->title();
  return {};
}

// The dialog's controls in the order they were made, which is template order.
QList<QWidget*> ControlsInOrder(QWidget* window) {
  // Only direct children are taken, so widgets inside a control, such as a combo box's line edit,
  // are not counted as controls.
  return window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
}

void CheckControls(QWidget* window, const Expected* expected, std::size_t count) {
  const framework::DialogBaseUnits base = framework::BaseUnitsOf(window->font());
  QList<QWidget*> controls;
  for (QWidget* child : ControlsInOrder(window)) {
    // Only children carrying the vidmendControlId property count as template controls, so any
    // other child of the dialog stays out of the count.
    if (child->property("vidmendControlId").isValid()) controls.append(child);
  }
  // Group boxes stand behind the others; the template index gives the order.
  std::sort(controls.begin(), controls.end(), [](QWidget* a, QWidget* b) {
    return a->property("vidmendTemplateIndex").toInt() < b->property("vidmendTemplateIndex").toInt();
  });
  // The count is compared first, so a missing or extra control fails here before the loop indexes
  // past either list.
  QCOMPARE(static_cast<std::size_t>(controls.size()), count);
  for (std::size_t i = 0; i < count; ++i) {
    const Expected& want = expected[i];
    QWidget* got = controls[static_cast<qsizetype>(i)];
    // The 1-based position and the text name the control in failure messages, e.g. "control 8
    // (Copy Files)".
    const QString where = QStringLiteral("control %1 (%2)").arg(i + 1).arg(want.text ? want.text : "");
    QVERIFY2(got->inherits(want.kind), qPrintable(where));
    QCOMPARE(framework::ControlIdOf(got), want.id);
    if (want.text != nullptr) QCOMPARE(WidgetText(got), QString::fromUtf8(want.text));
    // Dialog units become pixels through the base units of the dialog's own font, so the expected
    // places follow whatever font the test machine provides.
    const framework::PixelRect pixels =
        framework::DialogUnitsToPixels(want.x, want.y, want.cx, want.cy, base);
    QCOMPARE(got->pos(), QPoint(pixels.x, pixels.y));
    if (got->inherits("QLabel") && want.text != nullptr) {
      // A static text may have been widened so that its whole text shows.
      QCOMPARE(got->height(), pixels.height);
      QVERIFY2(got->width() >= pixels.width, qPrintable(where));
    } else if (!got->inherits("QComboBox") && want.text != nullptr) {
      QCOMPARE(got->size(), QSize(pixels.width, pixels.height));
    }
    // isVisibleTo judges against the dialog itself, so it holds even though the dialog was created
    // but never shown.
    QVERIFY2(got->isVisibleTo(window) && got->isEnabled(), qPrintable(where));
  }
}

// Every static text shows its whole text within its box.
void CheckTextsShowWhole(QWidget* window) {
  int texts = 0;
  for (QLabel* label : window->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
    if (label->text().isEmpty()) continue;
    ++texts;
    // horizontalAdvance is the pixel width of the whole text in the label's own font; a label
    // narrower than this would clip it.
    const int needed = label->fontMetrics().horizontalAdvance(label->text());
    QVERIFY2(needed <= label->width(), qPrintable(QStringLiteral("\"%1\" needs %2 pixels, has %3")
                                                      .arg(label->text())
                                                      .arg(needed)
                                                      .arg(label->width())));
  }
  // At least one non-empty label must exist, so the check cannot pass vacuously on a dialog
  // without texts.
  QVERIFY(texts > 0);
}

}  // namespace

class TemplatesTest : public QObject {
  Q_OBJECT

 private slots:
  // Each test gets a fresh temporary config home, so settings one dialog stores do not reach the
  // next test.
  void init() { m_home = std::make_unique<TempConfigHome>(); }
  void cleanup() { m_home.reset(); }

  void mainDialogControls() {
    CMainDlg dialog;
    QVERIFY(dialog.Create());
    QWidget* window = framework::WidgetOf(dialog);
    CheckControls(window, kMainDialog, std::size(kMainDialog));
  }

  void mainDialogFrame() {
    CMainDlg dialog;
    QVERIFY(dialog.Create());
    QWidget* window = framework::WidgetOf(dialog);
    QCOMPARE(window->windowTitle(), QString("Vidmend"));
    // The 351 by 223 dialog-unit client area must equal the window's pixel size, and equal minimum
    // and maximum sizes keep it fixed.
    const framework::PixelRect client =
        framework::DialogUnitsToPixels(0, 0, 351, 223, framework::BaseUnitsOf(window->font()));
    QCOMPARE(window->size(), QSize(client.width, client.height));
    QCOMPARE(window->minimumSize(), window->maximumSize());
    QVERIFY(!(window->windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(window->windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(ControlOf<QPushButton>(dialog, IDOK)->isDefault());
    QVERIFY(!ControlOf<QPushButton>(dialog, IDCANCEL)->isDefault());
  }

  void tabOrderIsTemplateOrder() {
    CMainDlg dialog;
    QVERIFY(dialog.Create());
    // 1009 comes last, after the buttons it sits above on screen, because it is last in the
    // template; labels and group boxes take no Tab and are absent.
    const int expected[] = {1000, 1005, 1003, 1001, 1004, 1002, 1008, 1, 2, 1009};
    QWidget* widget = ControlOf(dialog, expected[0]);
    for (std::size_t i = 1; i < std::size(expected); ++i) {
      // Step along the focus chain to the next control that takes Tab.
      do {
        widget = widget->nextInFocusChain();
      } while (!(widget->focusPolicy() & Qt::TabFocus) || widget->parentWidget() != framework::WidgetOf(dialog));
      QCOMPARE(framework::ControlIdOf(widget), expected[i]);
    }
  }

  void dateFormatDropDown() {
    CMainDlg dialog;
    QVERIFY(dialog.Create());
    auto* combo = ControlOf<QComboBox>(dialog, IDC_DATE_FORMAT);
    // Editable, so a format other than the four listed can be typed in.
    QVERIFY(combo->isEditable());
    const QStringList items = {"yyyy-mm-dd", "dd-mm-yyyy", "mm-dd-yyyy", "yyyymmdd"};
    QCOMPARE(combo->count(), items.size());
    for (int i = 0; i < items.size(); ++i) QCOMPARE(combo->itemText(i), items[i]);
  }

  void everyStaticTextShowsWhole() {
    CMainDlg dialog;
    QVERIFY(dialog.Create());
    CheckTextsShowWhole(framework::WidgetOf(dialog));
    CAboutDlg about;
    QVERIFY(about.Create());
    CheckTextsShowWhole(framework::WidgetOf(about));
  }

  void aboutBoxControls() {
    CAboutDlg about;
    QVERIFY(about.Create());
    QWidget* window = framework::WidgetOf(about);
    QCOMPARE(window->windowTitle(), QString("About Vidmend"));
    CheckControls(window, kAboutBox, std::size(kAboutBox));
    QVERIFY(ControlOf<QPushButton>(about, IDOK)->isDefault());
    // The icon control shows icon 128 at the standard icon size.
    QLabel* icon = nullptr;
    // All descendants are searched, not only direct children, and the last label holding a pixmap
    // is kept.
    for (QLabel* label : window->findChildren<QLabel*>()) {
      if (!label->pixmap().isNull()) icon = label;
    }
    QVERIFY(icon != nullptr);
    QCOMPARE(icon->pixmap().size(), QSize(32, 32));
  }

 private:
  std::unique_ptr<TempConfigHome> m_home;
};

QTEST_MAIN(TemplatesTest)
#include "templates_test.moc"
