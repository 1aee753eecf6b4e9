// The main dialog's folder fields: folder completion, dropped folders, the
// folder button and the folder the program is started with.
#include <QtTest>

#include "app_test_support.h"
#include "dropped_folder.h"
#include "main_dlg.h"

namespace {

// Builds a heap-allocated QMimeData holding the given URLs, and the caller owns it. DropOn deletes
// it after the drop, and the table test wraps it in a unique_ptr. An empty list gives data with no
// URLs, which the "no URL at all" row relies on.
QMimeData* UrlDrop(const QList<QUrl>& urls) {
  auto* data = new QMimeData;
  data->setUrls(urls);
  return data;
}

// Sends a drop of `data` onto `field` as a file manager's drag ends; whether
// the field took it.
bool DropOn(QLineEdit* field, QMimeData* data) {
  // The drop point is the centre of the field, so both events land inside the widget whatever its
  // size.
  const QPointF where(field->width() / 2.0, field->height() / 2.0);
  // The enter event goes first, as in a real drag. A field that refuses the enter has not taken
  // the drop, even if the drop event itself is accepted.
  QDragEnterEvent enter(where.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(field, &enter);
  QDropEvent drop(where, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(field, &drop);
  // Both events hold only a pointer to data, so it is deleted only after both have been sent and
  // their results read.
  const bool taken = enter.isAccepted() && drop.isAccepted();
  delete data;
  return taken;
}

}  // namespace

class FolderFieldTest : public QObject {
  Q_OBJECT

 private slots:
  // Each test gets a fresh TempConfigHome, so settings written by one test never reach the next.
  // m_card lives as long as the test object, and mkpath also succeeds when the folder is already
  // there. Both folders and the file start with "Kar", so completion has two folders to offer and
  // a file it must leave out. The umlaut and Japanese name checks that non-ASCII paths survive
  // each step.
  void init() {
    m_home = std::make_unique<TempConfigHome>();
    QVERIFY(m_card.isValid());
    QVERIFY(QDir(m_card.path()).mkpath("Karte März 日本"));
    QVERIFY(QDir(m_card.path()).mkpath("Karten"));
    QFile file(m_card.path() + "/Karte 1.mpg");
    QVERIFY(file.open(QIODevice::WriteOnly));
  }
  void cleanup() { m_home.reset(); }

  // Each row pairs a drop with the folder DroppedFolder must give. An empty QString is a refused
  // drop. Only local paths that exist, a file URL without a host or with "localhost", and exactly
  // one URL give a folder; a file gives the folder it is in, and a final slash is dropped.
  void droppedFolderOfEachKindOfDrop() {
    const QString card = m_card.path();
    const QString folder = card + "/Karte März 日本";
    const struct {
      const char* name;
      QList<QUrl> urls;
      QString folder;
    } cases[] = {
        {"a folder gives itself", {QUrl::fromLocalFile(folder)}, folder},
        {"a folder with a final slash", {QUrl::fromLocalFile(folder + "/")}, folder},
        {"a file gives its folder", {QUrl::fromLocalFile(card + "/Karte 1.mpg")}, card},
        {"a path that does not exist", {QUrl::fromLocalFile(card + "/gone")}, {}},
        {"a web address", {QUrl("https://example.org/videos/")}, {}},
        {"a network share", {QUrl("smb://server/share/videos")}, {}},
        {"a file URL of another computer", {QUrl("file://server" + folder)}, {}},
        {"a file URL of this computer by name", {QUrl("file://localhost" + folder)}, folder},
        {"two folders", {QUrl::fromLocalFile(folder), QUrl::fromLocalFile(card)}, {}},
        {"no URL at all", {}, {}},
    };
    // DroppedFolder gets the data by dereference, so ownership stays here, and the unique_ptr
    // frees it on each round.
    for (const auto& c : cases) {
      std::unique_ptr<QMimeData> data(UrlDrop(c.urls));
      // The row's name is the failure message, so a failing run names the kind of drop that broke.
      QVERIFY2(framework::DroppedFolder(*data) == c.folder, c.name);
    }
  }

  // Both folder fields must take the drop. The widget text and the framework's TextOf must agree,
  // so the dropped path reaches the dialog layer as well.
  void bothFolderFieldsTakeADroppedFolder() {
    CMainDlg dialog;
    QVERIFY(dialog.Create());
    const QString folder = m_card.path() + "/Karte März 日本";
    for (int id : {IDC_FROM_DIRECTORY, IDC_TO_DIRECTORY}) {
      auto* field = ControlOf<QLineEdit>(dialog, id);
      QVERIFY(field->acceptDrops());
      QVERIFY(DropOn(field, UrlDrop({QUrl::fromLocalFile(folder)})));
      QCOMPARE(field->text(), folder);
      // TextOf gives a std::string, and fromStdString reads it as UTF-8. The non-ASCII folder only
      // compares equal if the path round-trips through UTF-8.
      QCOMPARE(QString::fromStdString(TextOf(dialog, id)), folder);
    }
  }

  // A web address and a path that does not exist must both be refused, and the text typed before
  // must stay as it was.
  void aRefusedDropLeavesTheFieldAsItWas() {
    CMainDlg dialog;
    QVERIFY(dialog.Create());
    auto* field = ControlOf<QLineEdit>(dialog, IDC_FROM_DIRECTORY);
    field->setText("/media/card");
    QVERIFY(!DropOn(field, UrlDrop({QUrl("https://example.org/videos/")})));
    QVERIFY(!DropOn(field, UrlDrop({QUrl::fromLocalFile(m_card.path() + "/gone")})));
    QCOMPARE(field->text(), QString("/media/card"));
    // The extension fields are no folder fields.
    QVERIFY(ControlOf<QLineEdit>(dialog, IDC_FROM_EXTENSION)->completer() == nullptr);
  }

  void folderFieldsCompleteFoldersOnly() {
    CMainDlg dialog;
    QVERIFY(dialog.Create());
    for (int id : {IDC_FROM_DIRECTORY, IDC_TO_DIRECTORY}) {
      auto* field = ControlOf<QLineEdit>(dialog, id);
      QCompleter* completer = field->completer();
      QVERIFY(completer != nullptr);
      // Typed as a user types; the folders are read in the background, so
      // the last key is typed again until they are there.
      field->setFocus();
      // The last argument is a 5 ms delay between keys, so the field sees separate key events
      // rather than one text change.
      QTest::keyClicks(field, m_card.path() + "/Kar", Qt::NoModifier, 5);
      QStringList offered;
      // The expression is evaluated again until it holds or 10000 ms pass. Each try deletes and
      // retypes the last letter, so the completer looks again at the folders read so far.
      QTRY_VERIFY_WITH_TIMEOUT(
          [&] {
            QTest::keyClick(field, Qt::Key_Backspace);
            QTest::keyClick(field, 'r');
            offered.clear();
            // setCurrentRow returns false past the last row, which ends the collection of
            // completions.
            for (int row = 0; completer->setCurrentRow(row); ++row) {
              offered << completer->currentCompletion();
            }
            return offered.size() >= 2;
          }(),
          10000);
      // The completer's order is not relied on; sorting makes the comparison exact.
      offered.sort();
      const QString card = m_card.path();
      // "Karte 1.mpg" also matches the typed prefix. The exact comparison fails if the file is
      // offered.
      QCOMPARE(offered, QStringList({card + "/Karte März 日本", card + "/Karten"}));
      field->clear();
    }
  }

  void folderButtonFillsTheFieldFromTheFolderChooser() {
    CMainDlg dialog;
    QVERIFY(dialog.Create());
    const QString folder = m_card.path() + "/Karten";
    for (int id : {IDC_FROM_DIRECTORY, IDC_TO_DIRECTORY}) {
      auto* field = ControlOf<QLineEdit>(dialog, id);
      // The geometry is taken before the button is used, so the check at the end catches any move
      // or resize of the field.
      const QRect placed = field->geometry();
      field->setText(m_card.path());
      // The folder button is the child QAction named "chooseFolder". It must also be among the
      // field's actions, so that it is shown in the field.
      auto* button = field->findChild<QAction*>("chooseFolder");
      QVERIFY(button != nullptr);
      QVERIFY(field->actions().contains(button));

      // The chooser opens at the field's folder; choosing "Karten" fills it.
      QString openedAt;
      // The zero timer runs only when an event loop turns, and the chooser's modal loop started by
      // trigger() is one. The lambda must therefore be queued before trigger(). It waits for the
      // chooser, records the folder it opened at, selects "Karten" and accepts.
      QTimer::singleShot(0, [&] {
        QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr);
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        openedAt = chooser->directory().absolutePath();
        chooser->selectFile(folder);
        static_cast<QDialog*>(chooser)->accept();
      });
      // The checks right after this line rely on trigger() returning only once the chooser has
      // closed.
      button->trigger();
      QCOMPARE(openedAt, m_card.path());
      QCOMPARE(QString::fromStdString(TextOf(dialog, id)), folder);
      // The field keeps the size and place of the template.
      QCOMPARE(field->geometry(), placed);
    }
  }

  // A start folder replaces only the stored source folder. The target folder still comes from the
  // settings.
  void startFolderTakesThePlaceOfTheStoredOne() {
    StoreSetting("from directory", "/media/card/");
    StoreSetting("to directory", "/home/me/Videos/");
    CMainDlg dialog;
    // m_startFolder is set before Create(), because Create() is where the fields are filled.
    dialog.m_startFolder = m_card.path().toStdString();
    QVERIFY(dialog.Create());
    QCOMPARE(QString::fromStdString(TextOf(dialog, IDC_FROM_DIRECTORY)), m_card.path());
    QCOMPARE(TextOf(dialog, IDC_TO_DIRECTORY), std::string("/home/me/Videos/"));
  }

 private:
  std::unique_ptr<TempConfigHome> m_home;
  // Made once for the whole test object and removed when it is destroyed. init() adds its folders
  // and file again each time.
  QTemporaryDir m_card;
};

QTEST_MAIN(FolderFieldTest)
#include "folder_field_test.moc"
