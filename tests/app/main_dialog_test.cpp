// The main dialog at start-up: what the stored settings put into its controls.
#include <QtTest>

#include "app_test_support.h"
#include "main_dlg.h"

class MainDialogTest : public QObject {
  Q_OBJECT

 private slots:
  // A fresh config home per test, removed in cleanup(), so stored settings never carry over
  // between tests.
  void init() { m_home = std::make_unique<TempConfigHome>(); }
  void cleanup() { m_home.reset(); }

  // With nothing stored, the text fields are empty, the boxes are unchecked, the first date format
  // is shown and both status lines read "...". Create() also writes the settings file.
  void startUpWithNoSettings() {
    CMainDlg dialog;
    QVERIFY(dialog.Create());
    for (int id : {IDC_FROM_DIRECTORY, IDC_TO_DIRECTORY, IDC_FROM_EXTENSION, IDC_TO_EXTENSION}) {
      QCOMPARE(TextOf(dialog, id), std::string());
    }
    for (int id : {IDC_COPY_FROM_SUB_DIRS, IDC_CREATE_SUB_DIRS, IDC_OVERWRITE}) {
      QCOMPARE(dialog.IsDlgButtonChecked(id), 0u);
    }
    QCOMPARE(TextOf(dialog, IDC_DATE_FORMAT), std::string("yyyy-mm-dd"));
    QCOMPARE(TextOf(dialog, IDC_STATUS_SOURCE), std::string("..."));
    QCOMPARE(TextOf(dialog, IDC_STATUS_TARGET), std::string("..."));
    // The key is made on the first start.
    QVERIFY(QFile::exists(m_home->SettingsFile()));
  }

  void focusStartsInTheSourceFolder() {
    CMainDlg dialog;
    QVERIFY(dialog.Create());
    QWidget* window = framework::WidgetOf(dialog);
    window->activateWindow();
    // Qt sets the focus widget only once the window is active, so the check waits for activation
    // first.
    QVERIFY(QTest::qWaitForWindowActive(window));
    QCOMPARE(QApplication::focusWidget(), ControlOf(dialog, IDC_FROM_DIRECTORY));
  }

  // A flag checks its box only when stored as "yes". Date format 4 shows the fourth entry,
  // "yyyymmdd".
  void startUpWithStoredSettings() {
    StoreSetting("from directory", "/media/card/");
    StoreSetting("to directory", "/home/me/Videos/");
    StoreSetting("from extension", "MPG");
    StoreSetting("to extension", "mpeg");
    StoreSetting("create sub dirs", "yes");
    StoreSetting("copy from sub dirs", "yes");
    StoreSetting("directory date format", "4");
    CMainDlg dialog;
    QVERIFY(dialog.Create());
    QCOMPARE(TextOf(dialog, IDC_FROM_DIRECTORY), std::string("/media/card/"));
    QCOMPARE(TextOf(dialog, IDC_TO_DIRECTORY), std::string("/home/me/Videos/"));
    QCOMPARE(TextOf(dialog, IDC_FROM_EXTENSION), std::string("MPG"));
    QCOMPARE(TextOf(dialog, IDC_TO_EXTENSION), std::string("mpeg"));
    QCOMPARE(dialog.IsDlgButtonChecked(IDC_CREATE_SUB_DIRS), 1u);
    QCOMPARE(dialog.IsDlgButtonChecked(IDC_COPY_FROM_SUB_DIRS), 1u);
    QCOMPARE(dialog.IsDlgButtonChecked(IDC_OVERWRITE), 0u);
    QCOMPARE(TextOf(dialog, IDC_DATE_FORMAT), std::string("yyyymmdd"));
  }

  // Only an exact "yes" checks the box: "Yes", "yes " with a trailing space, "1" and an empty
  // value do not. Formats 2 and "3x" show the second and third entries, while 0, 5 and an empty
  // value fall back to the first.
  void oddStoredValues_data() {
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Yes, 3x") << "Yes" << "3x" << false << "mm-dd-yyyy";
    QTest::newRow("yes with space, 0") << "yes " << "0" << false << "yyyy-mm-dd";
    QTest::newRow("1, 5") << "1" << "5" << false << "yyyy-mm-dd";
    QTest::newRow("empty, empty") << "" << "" << false << "yyyy-mm-dd";
    QTest::newRow("yes, 2") << "yes" << "2" << true << "dd-mm-yyyy";
  }
  void oddStoredValues() {
    QFETCH(QString, flag);
    QFETCH(QString, format);
    QFETCH(bool, checked);
    QFETCH(QString, shown);
    StoreSetting("create sub dirs", flag.toStdString());
    StoreSetting("directory date format", format.toStdString());
    CMainDlg dialog;
    QVERIFY(dialog.Create());
    QCOMPARE(dialog.IsDlgButtonChecked(IDC_CREATE_SUB_DIRS), checked ? 1u : 0u);
    QCOMPARE(QString::fromStdString(TextOf(dialog, IDC_DATE_FORMAT)), shown);
  }

  // A value of 1023 characters is shown whole. One of 1024 is dropped entirely rather than cut.
  void longStoredValues() {
    const std::string fits(1023, 'a');
    const std::string tooLong(1024, 'b');
    StoreSetting("from directory", fits);
    StoreSetting("to directory", tooLong);
    CMainDlg dialog;
    QVERIFY(dialog.Create());
    QCOMPARE(TextOf(dialog, IDC_FROM_DIRECTORY), fits);
    QCOMPARE(TextOf(dialog, IDC_TO_DIRECTORY), std::string());
  }

  void damagedSettingsFile() {
    QDir().mkpath(QFileInfo(m_home->SettingsFile()).path());
    QFile file(m_home->SettingsFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The byte count is given explicitly, so the zero byte at the start does not end the data.
    file.write(QByteArray("\x00\xff\x01garbage=\\\\x\n[[[\n=\n", 20));
    file.write(QByteArray(5000, '\xfe'));
    file.close();
    CMainDlg dialog;
    // The unreadable file must not stop the dialog: it opens and shows the defaults.
    QVERIFY(dialog.Create());
    QVERIFY(framework::WidgetOf(dialog)->isVisible());
    QCOMPARE(TextOf(dialog, IDC_FROM_DIRECTORY), std::string());
    QCOMPARE(dialog.IsDlgButtonChecked(IDC_CREATE_SUB_DIRS), 0u);
    QCOMPARE(TextOf(dialog, IDC_DATE_FORMAT), std::string("yyyy-mm-dd"));
  }

  // No message box appears. Unlike a first start with no settings, the date format control is then
  // left with no text.
  void settingsKeyThatCannotBeOpened() {
    // A file where the key's folder belongs: the load stops without a word.
    QFile blocker(m_home->Path() + "/VidmendByQuillon");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    MessageBoxRecorder boxes;
    CMainDlg dialog;
    QVERIFY(dialog.Create());
    QVERIFY(boxes.calls.empty());
    QCOMPARE(TextOf(dialog, IDC_DATE_FORMAT), std::string());
    QCOMPARE(TextOf(dialog, IDC_FROM_DIRECTORY), std::string());
  }

 private:
  std::unique_ptr<TempConfigHome> m_home;
};

QTEST_MAIN(MainDialogTest)
#include "main_dialog_test.moc"
