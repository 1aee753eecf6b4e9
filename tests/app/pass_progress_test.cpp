// A pass's progress seen from outside the dialog: the window title while it
// runs, and the launcher-entry signal on a private session bus.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QtTest>

#include "app_test_support.h"
#include "main_dlg.h"

namespace {

constexpr char kLauncherEntryInterface[] = "com.canonical.Unity.LauncherEntry";

}  // namespace

// Collects the launcher-entry signals seen on a bus.
class LauncherEntryWatcher : public QObject {
  Q_OBJECT

 public:
  QStringList seen;  // "application://... progress visible"

 public slots:
  void Update(const QString& application, const QVariantMap& properties) {
    seen << QStringLiteral("%1 %2 %3")
                .arg(application)
                .arg(properties.value("progress").toDouble())
                .arg(properties.value("progress-visible").toBool() ? "shown" : "hidden");
  }
};

class PassProgressTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QGuiApplication::setDesktopFileName("org.example.vidmend");
    // A private session bus where dbus-daemon is at hand, before anything in
    // this process reaches for the session bus.
    const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
    if (daemon.isEmpty()) return;
    m_bus.start(daemon, {"--session", "--nofork", "--print-address"});
    if (!m_bus.waitForStarted(5000) || !m_bus.waitForReadyRead(5000)) return;
    m_busAddress = QString::fromUtf8(m_bus.readLine()).trimmed();
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_busAddress.toUtf8());
  }
  void cleanupTestCase() {
    if (m_bus.state() != QProcess::NotRunning) {
      m_bus.terminate();
      m_bus.waitForFinished(5000);
    }
  }

  void init() {
    m_home = std::make_unique<TempConfigHome>();
    m_folders = std::make_unique<PassFolders>();
    m_source = m_folders->source;
    m_target = m_folders->target;
    // Two recordings, the first three times the size of the second; the
    // second's name is taken, so that a question stops the pass there.
    WriteFile(m_source + "/20090627-093350.mpg", QByteArray(6000, 'a'));
    WriteFile(m_source + "/20090627-100000.mpg", QByteArray(2000, 'b'));
    WriteFile(m_target + "/20090627-100000.mpg", "old copy");
  }
  void cleanup() {
    m_folders.reset();
    m_home.reset();
  }

  void titleShowsProgressAndIsRestored() {
    CMainDlg dialog;
    QVERIFY(dialog.Create());
    FillFields(dialog);
    QWidget* window = framework::WidgetOf(dialog);
    QStringList titles;
    MessageBoxRecorder boxes({IDIGNORE, IDOK});
    boxes.onBox = [&](const framework::MessageBoxCall&) { titles << window->windowTitle(); };
    dialog.OnCopyFiles();

    // At the question the first file is done: one of two, three quarters of
    // the bytes. At the end-of-pass box the title is the dialog's own again.
    QCOMPARE(titles, QStringList({QString::fromUtf8("1 of 2 \u00b7 75 % \u2014 Vidmend"),
                                  "Vidmend"}));
    QCOMPARE(window->windowTitle(), QString("Vidmend"));
  }

  void launcherEntryShowsProgressOnTheSessionBus() {
    if (m_busAddress.isEmpty()) QSKIP("no dbus-daemon for a private session bus");
    QDBusConnection observer = QDBusConnection::connectToBus(m_busAddress, "observer");
    QVERIFY(observer.isConnected());
    LauncherEntryWatcher watcher;
    QVERIFY(observer.connect(QString(), QString(), kLauncherEntryInterface, "Update", &watcher,
                             SLOT(Update(QString, QVariantMap))));

    CMainDlg dialog;
    QVERIFY(dialog.Create());
    FillFields(dialog);
    MessageBoxRecorder boxes({IDIGNORE, IDOK});
    dialog.OnCopyFiles();

    const QString entry = "application://org.example.vidmend.desktop";
    QTRY_VERIFY_WITH_TIMEOUT(!watcher.seen.isEmpty() && watcher.seen.last().endsWith("hidden"),
                             10000);
    QVERIFY2(watcher.seen.contains(entry + " 0.75 shown"), qPrintable(watcher.seen.join('\n')));
    QCOMPARE(watcher.seen.last(), entry + " 0 hidden");
    QDBusConnection::disconnectFromBus("observer");
  }

 private:
  void FillFields(CMainDlg& dialog) { m_folders->FillFields(dialog); }

  QProcess m_bus;
  QString m_busAddress;
  std::unique_ptr<TempConfigHome> m_home;
  std::unique_ptr<PassFolders> m_folders;
  QString m_source;
  QString m_target;
};

QTEST_MAIN(PassProgressTest)
#include "pass_progress_test.moc"
