// The program's start: its command line, and InitInstance, which runs the main
// dialog modally and ends with it.
#include <QtTest>

#include "app_test_support.h"
#include "main_dlg.h"
#include "vidmend_app.h"

class StartupTest : public QObject {
  Q_OBJECT

 private slots:
  // Each row gives the arguments, whether DISPLAY is set to a name, the expected exit code, and
  // the expected first lines of standard output and standard error; an empty string means that
  // stream's first line must be empty.
  void commandLineWithoutAWindow_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("display");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    // Help and version exit 0 with no display at all, so the program must answer them before it
    // looks for a display.
    QTest::newRow("help") << QStringList{"--help"} << false << 0 << "Usage: vidmend [FOLDER]" << "";
    QTest::newRow("version") << QStringList{"-V"} << false << 0 << "vidmend 1.2.0" << "";
    // A display is named here, so exit code 2 can only come from the argument check, which must
    // run before the display check.
    QTest::newRow("unknown option")
        << QStringList{"--verbose"} << true << 2 << ""
        << "vidmend: unknown option '--verbose' (see vidmend --help)";
    QTest::newRow("two folders") << QStringList{"/a", "/b"} << true << 2 << ""
                                 << "vidmend: one folder at most (see vidmend --help)";
    // With a folder given and neither display variable set, the program exits 1 with a one-line
    // reason instead of opening a window.
    QTest::newRow("no display")
        << QStringList{"/media/card"} << false << 1 << ""
        << "vidmend: no display found (DISPLAY and WAYLAND_DISPLAY are unset); vidmend-cli "
           "works without one";
  }
  void commandLineWithoutAWindow() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, display);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM is cleared too, so a platform set in the test's own environment cannot give
    // the program a display it would otherwise lack.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
      environment.remove(name);
    }
    // A display is there only by name: the program must end before it uses one.
    if (display) environment.insert("DISPLAY", ":nowhere");
    // With leak detection off, a sanitized build adds no report to standard error and no change to
    // the exit code when the program ends early.
    environment.insert("ASAN_OPTIONS", "detect_leaks=0");
    program.setProcessEnvironment(environment);
    program.start(VIDMEND_PROGRAM, arguments);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
    // Splitting "line\n" on '\n' gives "line" and "", so the first element is the first line and a
    // one-line message yields a list of two.
    const QStringList outLines = QString::fromUtf8(program.readAllStandardOutput()).split('\n');
    const QStringList errLines = QString::fromUtf8(program.readAllStandardError()).split('\n');
    QCOMPARE(outLines.first(), out);
    QCOMPARE(errLines.first(), err);
    // Errors are one line.
    if (!err.isEmpty()) QCOMPARE(errLines.size(), 2);
  }

  void folderOnTheCommandLineOpensInTheSourceField() {
    TempConfigHome home;
    // The stored folder differs from the argument, so the field showing the argument proves that
    // the command line wins over the setting.
    StoreSetting("from directory", "/media/card/");
    // The argument is a file URL with an escaped space; the field text checked below shows it
    // becomes a plain path with the space restored.
    QCOMPARE(theApp.TakeArguments({"file:///media/other%20card/DCIM"}), CWinApp::kGoOn);
    QString source;
    QTimer closer;
    closer.setInterval(10);
    // InitInstance blocks in the modal loop, so this timer is the test's only way back in: once
    // the dialog is up, it reads the source field and presses Escape.
    connect(&closer, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr) return;
      source = QString::fromStdString(TextOf(*AfxGetMainWnd(), IDC_FROM_DIRECTORY));
      QTest::keyClick(modal, Qt::Key_Escape);
    });
    closer.start();
    theApp.InitInstance();
    closer.stop();
    QCOMPARE(source, QString("/media/other card/DCIM"));
    QCOMPARE(theApp.TakeArguments({}), CWinApp::kGoOn);
  }

  void closingTheDialogEndsInitInstance() {
    TempConfigHome home;
    QString seen;
    CWnd* mainWindowWhileOpen = nullptr;
    QTimer closer;
    closer.setInterval(10);
    connect(&closer, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr) return;
      seen = modal->windowTitle() + " " + modal->metaObject()->className();
      mainWindowWhileOpen = AfxGetMainWnd();
      QTest::keyClick(modal, Qt::Key_Escape);
    });
    closer.start();
    QCOMPARE(AfxGetApp(), static_cast<CWinApp*>(&theApp));
    // FALSE means, as in MFC, that the application ends once InitInstance returns rather than
    // entering a message loop.
    QCOMPARE(theApp.InitInstance(), FALSE);
    closer.stop();

    QCOMPARE(seen, QString("Vidmend QDialog"));
    QVERIFY(mainWindowWhileOpen != nullptr);
    // The main window is set only while the dialog runs: non-null inside the timer callback, null
    // once InitInstance has returned.
    QCOMPARE(AfxGetMainWnd(), static_cast<CWnd*>(nullptr));
    // No window is left behind.
    for (QWidget* widget : QApplication::topLevelWidgets()) QVERIFY(!widget->isVisible());
  }
};

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
