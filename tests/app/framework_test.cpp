// The framework layer's own arithmetic and routing.
#include <QtTest>
#include <climits>

#include "app_test_support.h"
#include "copy_inputs.h"
#include "dialog_units.h"
#include "icon_position.h"
#include "resource.h"

namespace {

// A dialog on the About template whose map takes IDOK and the window menu.
class RoutingDlg : public CDialog {
 public:
  // The About template supplies an IDOK button and a dialog window for routing tests.
  RoutingDlg() : CDialog(IDD_ABOUTBOX) {}
  // Counts how many times the derived IDOK handler ran.
  int okClicks = 0;
  std::vector<UINT> sysCommands;

  void OnOkClicked() { ++okClicks; }
  // Records each window-menu command in order, then passes it to CDialog, so default handling such
  // as ending the dialog on close still happens.
  void OnSysCommand(UINT id, LPARAM lParam) {
    sysCommands.push_back(id);
    CDialog::OnSysCommand(id, lParam);
  }

  DECLARE_MESSAGE_MAP()
};

// Maps IDOK clicks to OnOkClicked in place of CDialog's own OK handling. System commands go to the
// recording OnSysCommand.
BEGIN_MESSAGE_MAP(RoutingDlg, CDialog)
  ON_WM_SYSCOMMAND()
  ON_BN_CLICKED(IDOK, OnOkClicked)
END_MESSAGE_MAP()

}  // namespace

class FrameworkTest : public QObject {
  Q_OBJECT

 private slots:
  // Each expected pixel rect equals x and width times avg over 4, and y and height times height
  // over 8, with fractions dropped. For example, 49*6/4 = 73.5 gives 73, 19*13/8 = 30.875 gives
  // 30, and 13*13/8 = 21.125 gives 21.
  void dialogUnitsToPixels_data() {
    QTest::addColumn<int>("avg");
    QTest::addColumn<int>("height");
    QTest::addColumn<QRect>("units");
    QTest::addColumn<QRect>("pixels");
    QTest::newRow("classic 6x13") << 6 << 13 << QRect(49, 19, 288, 13) << QRect(73, 30, 432, 21);
    QTest::newRow("wider font") << 7 << 14 << QRect(7, 173, 50, 16) << QRect(12, 302, 87, 28);
    QTest::newRow("origin") << 6 << 13 << QRect(0, 0, 351, 223) << QRect(0, 0, 526, 362);
  }
  void dialogUnitsToPixels() {
    QFETCH(int, avg);
    QFETCH(int, height);
    QFETCH(QRect, units);
    QFETCH(QRect, pixels);
    const framework::PixelRect got = framework::DialogUnitsToPixels(
        units.x(), units.y(), units.width(), units.height(), {avg, height});
    QCOMPARE(QRect(got.x, got.y, got.width, got.height), pixels);
  }

  // Each argument divided by 52 gives the fraction in its comment, for example 300/52 = 5.77. The
  // expected result is that fraction rounded to the nearest whole number.
  void averageCharWidthRoundsAsTheDialogManager() {
    QCOMPARE(framework::AverageCharWidth(312), 6);  // exactly 6.0
    QCOMPARE(framework::AverageCharWidth(300), 6);  // 5.77 rounds up
    QCOMPARE(framework::AverageCharWidth(285), 5);  // 5.48 rounds down
  }

  // Each expected point equals (client − 32 + 1) / 2 per axis, truncated toward zero. For 100x50
  // that gives 69/2 = 34 and 19/2 = 9; for an empty client −31/2 gives −15, not −16.
  void minimizedIconPosition_data() {
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("100x50") << QSize(100, 50) << QPoint(34, 9);
    QTest::newRow("narrower than the icon") << QSize(20, 50) << QPoint(-5, 9);
    QTest::newRow("exact fit") << QSize(32, 32) << QPoint(0, 0);
    QTest::newRow("empty client") << QSize(0, 0) << QPoint(-15, -15);
  }
  void minimizedIconPosition() {
    QFETCH(QSize, client);
    QFETCH(QPoint, expected);
    const IconPosition got = MinimizedIconPosition(client.width(), client.height(), 32, 32);
    QCOMPARE(QPoint(got.x, got.y), expected);
  }

  // Selections 0 to 3 give selection + 1 (3 gives 4). Anything else, including −1 for no selection
  // and both int limits, gives 1.
  void dateFormatFromSelection_data() {
    QTest::addColumn<int>("selection");
    QTest::addColumn<int>("format");
    QTest::newRow("no selection") << -1 << 1;
    QTest::newRow("first item") << 0 << 1;
    QTest::newRow("yyyymmdd") << 3 << 4;
    QTest::newRow("past the list") << 4 << 1;
    QTest::newRow("very negative") << INT_MIN << 1;
    QTest::newRow("very large") << INT_MAX << 1;
  }
  void dateFormatFromSelection() {
    QFETCH(int, selection);
    QFETCH(int, format);
    QCOMPARE(DateFormatFromSelection(selection), format);
  }

  // A click on IDOK and Return (the default button) both reach OnOkClicked. The window stays
  // visible because CDialog's OK handling is not reached.
  void derivedEntriesWinAndCancelReachesTheDefault() {
    RoutingDlg dialog;
    QVERIFY(dialog.Create());
    QWidget* window = framework::WidgetOf(dialog);

    // IDOK goes to the derived map's handler, never to the base's OnOK.
    QTest::mouseClick(ControlOf<QPushButton>(dialog, IDOK), Qt::LeftButton);
    QTest::keyClick(window, Qt::Key_Return);
    QCOMPARE(dialog.okClicks, 2);
    QVERIFY(window->isVisible());

    // The window's close command passes the handler, then ends the dialog as Cancel.
    window->close();
    // Closing the window first sends SC_CLOSE through OnSysCommand. CDialog then ends the dialog
    // with IDCANCEL as its result.
    QCOMPARE(dialog.sysCommands, std::vector<UINT>{SC_CLOSE});
    QVERIFY(!window->isVisible());
    QCOMPARE(static_cast<QDialog*>(window)->result(), IDCANCEL);
  }

  void escapeEndsTheDialogAsCancel() {
    RoutingDlg dialog;
    QVERIFY(dialog.Create());
    QTest::keyClick(framework::WidgetOf(dialog), Qt::Key_Escape);
    QVERIFY(!framework::WidgetOf(dialog)->isVisible());
    QCOMPARE(static_cast<QDialog*>(framework::WidgetOf(dialog))->result(), IDCANCEL);
  }

  // While the CCommandHold lives, IDOK and IDCANCEL commands, closing and Escape are all refused.
  // The window stays open and the OK handler never runs. When the hold ends at the closing brace,
  // IDOK reaches the handler again.
  void heldCommandsAreRefusedButOthersPass() {
    RoutingDlg dialog;
    QVERIFY(dialog.Create());
    QWidget* window = framework::WidgetOf(dialog);
    {
      CCommandHold hold(dialog);
      dialog.SendMessage(WM_COMMAND, MakeCommandParam(IDOK, BN_CLICKED));
      dialog.SendMessage(WM_COMMAND, MakeCommandParam(IDCANCEL, BN_CLICKED));
      window->close();
      QTest::keyClick(window, Qt::Key_Escape);
      QCOMPARE(dialog.okClicks, 0);
      QVERIFY(window->isVisible());
      // Other window-menu commands still arrive.
      dialog.SendMessage(WM_SYSCOMMAND, 0x0020, 0);
      // The list holds only this command, so window->close() during the hold did not even reach
      // OnSysCommand.
      QCOMPARE(dialog.sysCommands, std::vector<UINT>{0x0020});
    }
    dialog.SendMessage(WM_COMMAND, MakeCommandParam(IDOK, BN_CLICKED));
    QCOMPARE(dialog.okClicks, 1);
  }

  void missingTemplateGivesMinusOne() {
    // 999 serves as an id with no dialog template, and DoModal reports that with −1.
    CDialog dialog(999);
    QCOMPARE(dialog.DoModal(), std::intptr_t{-1});
  }

  // The failed LoadString leaves the CString empty even though it held the About text just before.
  void stringTable() {
    CString text;
    QVERIFY(text.LoadString(IDS_ABOUTBOX));
    QCOMPARE(text.str(), std::string("&About Vidmend..."));
    QVERIFY(!text.LoadString(12345));
    QVERIFY(text.IsEmpty());
  }
};

QTEST_MAIN(FrameworkTest)
#include "framework_test.moc"
