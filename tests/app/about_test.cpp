// The window menu's About entry, the About box, and the other trimmings.
#include <QtTest>

#include "app_test_support.h"
#include "main_dlg.h"

namespace {

// Runs check on the next modal dialog that opens, then presses its OK button.
void OnNextModal(std::function<void(QDialog*)> check) {
  // The modal dialog runs its own event loop inside the call that opens it, so the check is made
  // from a timer that fires within that loop, polling every 10 ms.
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, check] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // No modal yet: the timer keeps running and tries again on the next tick.
    if (dialog == nullptr) return;
    // The timer is stopped before check runs, so it acts on one dialog only; deleteLater is needed
    // because this code is inside the timer's own timeout slot.
    timer->stop();
    timer->deleteLater();
    check(dialog);
    // Clicking the default button closes the dialog and lets the call that opened it return.
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
      if (button->isDefault()) button->click();
    }
  });
  timer->start();
}

QMenu* OpenWindowMenu(QWidget* window) {
  // A mouse context-menu event at (5, 5) asks for the window menu, which is read back as the
  // active popup widget, or null if none opened.
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), window->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(window, &event);
  return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

}  // namespace

class AboutTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    m_home = std::make_unique<TempConfigHome>();
    m_dialog = std::make_unique<CMainDlg>();
    QVERIFY(m_dialog->Create());
    AfxGetApp()->m_pMainWnd = m_dialog.get();  // as InitInstance makes it
    m_dialog->SetDlgItemText(IDC_FROM_DIRECTORY, "/media/card");
  }
  void cleanup() {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    AfxGetApp()->m_pMainWnd = nullptr;
    m_dialog.reset();
    m_home.reset();
  }

  void windowMenuEndsWithTheAboutEntry() {
    QMenu* menu = OpenWindowMenu(framework::WidgetOf(*m_dialog));
    QVERIFY(menu != nullptr);
    const QList<QAction*> actions = menu->actions();
    QVERIFY(actions.size() >= 2);
    // The About entry must be last, with a separator just before it.
    QVERIFY(actions[actions.size() - 2]->isSeparator());
    QCOMPARE(actions.last()->text(), QString("&About Vidmend..."));
  }

  void aboutEntryOpensTheAboutBoxAndReturns() {
    QMenu* menu = OpenWindowMenu(framework::WidgetOf(*m_dialog));
    QVERIFY(menu != nullptr);
    QStringList texts;
    QWidget* owner = nullptr;
    OnNextModal([&](QDialog* about) {
      owner = about->parentWidget();
      texts << about->windowTitle();
      for (QLabel* label : about->findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) texts << label->text();
      }
    });
    // The About box opens modally here; the callback records its title and non-empty label texts
    // before OK closes it, so texts is complete once trigger returns.
    menu->actions().last()->trigger();

    QCOMPARE(texts, QStringList({"About Vidmend", "Vidmend Version 1.2", "Copyright (C) 2009",
                                 "vidmend.example.org"}));
    QCOMPARE(owner, framework::WidgetOf(*m_dialog));
    // Back at the main dialog, unchanged.
    QVERIFY(framework::WidgetOf(*m_dialog)->isVisible());
    QCOMPARE(TextOf(*m_dialog, IDC_FROM_DIRECTORY), std::string("/media/card"));
  }

  void keyboardOpensTheWindowMenu() {
    QWidget* window = framework::WidgetOf(*m_dialog);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    // Shift+F10 sent to the focused widget must open the same menu from the keyboard.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10, Qt::ShiftModifier);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu != nullptr);
    QCOMPARE(menu->actions().last()->text(), QString("&About Vidmend..."));
  }

  void commandsWithTheAboutIdOpenTheAboutBox_data() {
    QTest::addColumn<uint>("command");
    QTest::addColumn<bool>("opensAbout");
    // The rows expect the low four bits of the command to be ignored: 0x001F and 0x0015 match
    // 0x0010, while 0x0020 and 0x0000 do not.
    QTest::newRow("0x0010") << 0x0010u << true;
    QTest::newRow("0x0015") << 0x0015u << true;
    QTest::newRow("0x001F") << 0x001Fu << true;
    QTest::newRow("0x0020") << 0x0020u << false;
    QTest::newRow("0x0000") << 0x0000u << false;
  }
  void commandsWithTheAboutIdOpenTheAboutBox() {
    QFETCH(uint, command);
    QFETCH(bool, opensAbout);
    bool opened = false;
    OnNextModal([&](QDialog* about) { opened = about->windowTitle() == "About Vidmend"; });
    m_dialog->SendMessage(WM_SYSCOMMAND, command, 0);
    QCOMPARE(opened, opensAbout);
    QVERIFY(framework::WidgetOf(*m_dialog)->isVisible());
    if (!opensAbout) {
      // Let the waiting timer find nothing and go.
      QTest::qWait(30);
    }
  }

  void closeCommandEndsTheDialog() {
    // SC_CLOSE must leave the dialog window hidden.
    m_dialog->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    QVERIFY(!framework::WidgetOf(*m_dialog)->isVisible());
  }

  void iconsAndDragIcon() {
    HICON icon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
    QVERIFY(icon != nullptr);
    // One icon handle must answer the drag-icon query and fill both the big and the small icon
    // slots.
    QCOMPARE(reinterpret_cast<HICON>(m_dialog->SendMessage(WM_QUERYDRAGICON)), icon);
    QCOMPARE(m_dialog->GetIcon(TRUE), icon);
    QCOMPARE(m_dialog->GetIcon(FALSE), icon);
    const QList<QSize> sizes = framework::WidgetOf(*m_dialog)->windowIcon().availableSizes();
    // Every size given by the xpm images must be available in the window's icon.
    for (QSize size : {QSize(16, 16), QSize(32, 32), QSize(48, 48)}) QVERIFY(sizes.contains(size));
  }

 private:
  std::unique_ptr<TempConfigHome> m_home;
  std::unique_ptr<CMainDlg> m_dialog;
};

// QTEST_MAIN creates the application that the widgets need, then runs each test slot with init
// before it and cleanup after it.
QTEST_MAIN(AboutTest)
#include "about_test.moc"
