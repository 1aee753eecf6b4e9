// The program's start: InitInstance runs the main dialog modally and ends with it.
#include <QtTest>

#include "app_test_support.h"
#include "main_dlg.h"
#include "vidmend_app.h"

class StartupTest : public QObject {
  Q_OBJECT

 private slots:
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
    QCOMPARE(theApp.InitInstance(), FALSE);
    closer.stop();

    QCOMPARE(seen, QString("Vidmend QDialog"));
    QVERIFY(mainWindowWhileOpen != nullptr);
    QCOMPARE(AfxGetMainWnd(), static_cast<CWnd*>(nullptr));
    // No window is left behind.
    for (QWidget* widget : QApplication::topLevelWidgets()) QVERIFY(!widget->isVisible());
  }
};

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
