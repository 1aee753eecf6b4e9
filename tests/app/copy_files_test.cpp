// Copy Files from the main dialog over real temporary folders.
#include <QtTest>

#include "app_test_support.h"
#include "main_dlg.h"
#include "play_list_bytes.h"

namespace {

// init() writes this recording into the source folder before every test, so each test starts with
// one file to copy. Tests that need a clash write "old copy" under the same name into the target
// folder.
constexpr const char* kRecording = "20090627-093350.mpg";  // a name that the copy keeps

// Byte i holds i * 7 cut to eight bits, so byte 1 is 7 and byte 37 is 259 wrapped to 3. The
// content is not uniform, so a copy that drops, shifts or reorders bytes compares unequal. Every
// call gives the same bytes, so a copy can be compared with a fresh call.
QByteArray SampleBytes() {
  QByteArray bytes(5000, '\0');
  for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  return bytes;
}

// A file that cannot be opened reads as an empty array. A missing copy then fails its comparison
// with SampleBytes() instead of stopping the test.
QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// QtTest calls init() before and cleanup() after each private slot, so every test gets a fresh
// configuration home, fresh folders and the one recording.
class CopyFilesTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    // The configuration home is made first, and cleanup() drops it last, in reverse order of
    // creation.
    m_home = std::make_unique<TempConfigHome>();
    m_folders = std::make_unique<PassFolders>();
    // The paths are copied out of PassFolders so tests can build file names from them without
    // going through m_folders.
    m_source = m_folders->source;
    m_target = m_folders->target;
    WriteFile(m_source + "/" + kRecording, SampleBytes());
  }
  void cleanup() {
    m_folders.reset();
    m_home.reset();
  }

  // There is one row per input field, each carrying that control's id. enterInAFieldRunsOnePass()
  // reads it back with QFETCH.
  void enterInAFieldRunsOnePass_data() {
    QTest::addColumn<int>("field");
    QTest::newRow("source folder") << IDC_FROM_DIRECTORY;
    QTest::newRow("source extension") << IDC_FROM_EXTENSION;
    QTest::newRow("target folder") << IDC_TO_DIRECTORY;
    QTest::newRow("target extension") << IDC_TO_EXTENSION;
  }
  void enterInAFieldRunsOnePass() {
    QFETCH(int, field);
    CMainDlg dialog;
    QVERIFY(dialog.Create());
    FillFields(dialog);
    MessageBoxRecorder boxes;

    // Return is pressed in the row's field. The single recorded box below shows that the key ran
    // exactly one pass and nothing else.
    QTest::keyClick(ControlOf(dialog, field), Qt::Key_Return);

    // One "Done" box, owned by the dialog, and nothing else; the copy was
    // read back, so the card can be formatted.
    QCOMPARE(boxes.calls.size(), std::size_t{1});
    QCOMPARE(boxes.calls[0].text,
             std::string("Done\n\nEvery recording was read back from the target folder and is "
                         "identical. The card can be formatted."));
    QCOMPARE(boxes.calls[0].caption, std::string("Copying Complete"));
    QCOMPARE(boxes.calls[0].type, MB_OK);
    QCOMPARE(boxes.calls[0].owner, dialog.m_hWnd);
    QCOMPARE(ReadFile(m_target + "/" + kRecording), SampleBytes());
    QCOMPARE(g_mainDlg, &dialog);

    // The dialog stays, its inputs as typed; the status line is cleared.
    QVERIFY(framework::WidgetOf(dialog)->isVisible());
    QCOMPARE(TextOf(dialog, IDC_FROM_DIRECTORY), m_source.toStdString());
    QCOMPARE(TextOf(dialog, IDC_STATUS_TARGET), std::string());
    QCOMPARE(TextOf(dialog, IDC_STATUS_SOURCE), std::string());
  }

  // Both passes run over the same folders. The second finds the copy made by the first, so it
  // counts the file as already copied yet still reads it back and clears the card. Two boxes in
  // all, one per pass, means the second pass asked no overwrite question.
  void cardImportedAgainIsDone() {
    CMainDlg dialog;
    QVERIFY(dialog.Create());
    FillFields(dialog);
    MessageBoxRecorder boxes;
    dialog.OnCopyFiles();
    dialog.OnCopyFiles();
    QCOMPARE(boxes.calls.size(), std::size_t{2});
    QCOMPARE(boxes.calls[1].text,
             std::string("Done. 1 file was already copied.\n\nEvery recording was read back "
                         "from the target folder and is identical. The card can be formatted."));
    QCOMPARE(boxes.calls[1].caption, std::string("Copying Complete"));
    QCOMPARE(boxes.calls[1].type, MB_OK);
  }

  // "missing" leaves nothing at the target path, and "a file" puts a plain file there. "TARGET" in
  // the expected text is swapped for the real path in the test.
  void unusableTargetFolderIsSaidOnceBeforeAnyFile_data() {
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<QString>("text");
    QTest::newRow("missing") << false << "The folder TARGET/ does not exist. Nothing was copied.";
    QTest::newRow("a file") << true << "TARGET/ is not a folder. Nothing was copied.";
  }
  void unusableTargetFolderIsSaidOnceBeforeAnyFile() {
    QFETCH(bool, fileThere);
    QFETCH(QString, text);
    // Two more recordings give the pass three files. The single box then shows the unusable target
    // is reported once and not once per file.
    WriteFile(m_source + "/20090627-100000.mpg", SampleBytes());
    WriteFile(m_source + "/20090627-110000.mpg", SampleBytes());
    const QString target = m_folders->Path() + "/backup";
    if (fileThere) WriteFile(target, "not a folder");
    CMainDlg dialog;
    QVERIFY(dialog.Create());
    FillFields(dialog);
    dialog.SetDlgItemText(IDC_TO_DIRECTORY, target.toUtf8().constData());
    MessageBoxRecorder boxes;
    dialog.OnCopyFiles();

    // One box, no question per file.
    QCOMPARE(boxes.calls.size(), std::size_t{1});
    // QString::replace changes the fetched text in place and returns it, so "TARGET/" becomes the
    // tried path followed by "/".
    QCOMPARE(QString::fromStdString(boxes.calls[0].text), text.replace("TARGET", target));
    QCOMPARE(boxes.calls[0].type, MB_OK | MB_ICONWARNING);
    QCOMPARE(boxes.calls[0].owner, dialog.m_hWnd);
    QCOMPARE(TextOf(dialog, IDC_STATUS_SOURCE), std::string());
    // No folder is created at the target path: the missing case stays missing, and the file case
    // stays a file.
    QCOMPARE(QFileInfo(target).isDir(), false);
  }

  void otherKindOfRecordingIsNamed() {
    // init()'s .mpg recording is removed, so the only recording left is the .MOD one deep under
    // SD_VIDEO, which the "mpg" pass cannot find.
    QVERIFY(QFile::remove(m_source + "/" + kRecording));
    QVERIFY(QDir().mkpath(m_source + "/SD_VIDEO/PRG001"));
    WriteFile(m_source + "/SD_VIDEO/PRG001/MOV001.MOD", SampleBytes());
    CMainDlg dialog;
    QVERIFY(dialog.Create());
    FillFields(dialog);
    MessageBoxRecorder boxes;
    dialog.OnCopyFiles();
    // A field holding only a space counts as empty, just as the folder fields of spaces do in
    // emptyFolderFieldRunsNoPass.
    dialog.SetDlgItemText(IDC_FROM_EXTENSION, " ");
    dialog.OnCopyFiles();

    QCOMPARE(boxes.calls.size(), std::size_t{2});
    QCOMPARE(QString::fromStdString(boxes.calls[0].text),
             "No files with the extension \"mpg\" were found in " + m_source +
                 "/. SD_VIDEO/ holds 1 .MOD recording: type MOD as the extension to copy and mpg "
                 "for the copies, and tick \"Copy from subdirectories too\".");
    QCOMPARE(boxes.calls[0].type, MB_OK | MB_ICONWARNING);
    // The empty extension field is refused as an empty folder field is.
    QCOMPARE(boxes.calls[1].text,
             std::string("Type the extension of the files to copy. SD_VIDEO/ holds 1 .MOD recording."));
    QCOMPARE(boxes.calls[1].type, MB_OK | MB_ICONWARNING);
    // The refused second run saved nothing, so the stored value is still the one the first pass
    // wrote.
    QCOMPARE(StoredSetting("from extension"), std::string("mpg"));  // the first pass's
    QVERIFY(QDir(m_target).isEmpty());
  }

  // The target already holds "old copy" under the recording's name, so the pass asks its "Warning"
  // question. onBox samples both status labels while that box is up.
  void statusLineNamesTheFileOfAQuestion() {
    WriteFile(m_target + "/" + kRecording, "old copy");
    CMainDlg dialog;
    QVERIFY(dialog.Create());
    FillFields(dialog);
    // Scripted answers are used in order: IDIGNORE for the overwrite question, then IDOK for the
    // end-of-pass box.
    MessageBoxRecorder boxes({IDIGNORE, IDOK});
    std::string target, source;
    boxes.onBox = [&](const framework::MessageBoxCall& call) {
      // Only the question is sampled, because the end box comes after the file's turn.
      if (call.caption != "Warning") return;
      target = TextOf(dialog, IDC_STATUS_TARGET);
      source = TextOf(dialog, IDC_STATUS_SOURCE);
    };
    dialog.OnCopyFiles();
    QCOMPARE(target, std::string(kRecording));
    QCOMPARE(source, std::string(kRecording));
    // Once the pass ends, the source status line is empty again.
    QCOMPARE(TextOf(dialog, IDC_STATUS_SOURCE), std::string());
  }

  void longNameOnTheStatusLineLosesItsMiddle() {
    CMainDlg dialog;
    QVERIFY(dialog.Create());
    // The name is 16 + 200 + 13 = 229 characters, too long for the label, so the label must
    // shorten it.
    const std::string name = "20090627-093350 " + std::string(200, 'x') + " Gardasee.mpg";
    dialog.SetDlgItemText(IDC_STATUS_SOURCE, name.c_str());
    const QString shown = ControlOf<QLabel>(dialog, IDC_STATUS_SOURCE)->text();
    // U+2026, the ellipsis, marks the cut. Keeping "2009" at the start and ".mpg" at the end shows
    // the text is cut in the middle.
    QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
    QVERIFY(shown.startsWith("2009"));
    QVERIFY(shown.endsWith(".mpg"));
    QCOMPARE(TextOf(dialog, IDC_STATUS_SOURCE), name);  // the whole name is kept
  }

  void savedValuesGetTheSeparator() {
    CMainDlg dialog;
    QVERIFY(dialog.Create());
    FillFields(dialog);
    // The target folder is typed with its separator to check that saving does not add a second
    // one. The source folder, as FillFields types it, is saved with one "/" added.
    dialog.SetDlgItemText(IDC_TO_DIRECTORY, (m_target + "/").toUtf8().constData());
    dialog.SetDlgItemText(IDC_TO_EXTENSION, "mpeg");
    dialog.CheckDlgButton(IDC_COPY_FROM_SUB_DIRS, 1);
    MessageBoxRecorder boxes;
    // Clicking OK runs a pass just as Return in a field does, and the pass saves the fields.
    QTest::mouseClick(ControlOf<QPushButton>(dialog, IDOK), Qt::LeftButton);

    QCOMPARE(StoredSetting("from directory"), (m_source + "/").toStdString());
    // A folder that ends in the separator is left alone.
    QCOMPARE(StoredSetting("to directory"), (m_target + "/").toStdString());
    QCOMPARE(StoredSetting("from extension"), std::string("mpg"));
    QCOMPARE(StoredSetting("to extension"), std::string("mpeg"));
    QCOMPARE(StoredSetting("copy from sub dirs"), std::string("yes"));
    QCOMPARE(StoredSetting("create sub dirs"), std::string("no"));
    QCOMPARE(StoredSetting("directory date format"), std::string("1"));
    // "<missing>" means the key was never stored: the overwrite box is not saved.
    // overwriteReplacesYetIsUncheckedAtTheNextStart relies on this.
    QCOMPARE(StoredSetting("overwrite"), std::string("<missing>"));
    QVERIFY(QFile::exists(m_target + "/20090627-093350.mpeg"));
  }

  // An AVCHD card typed as it is: a shot split across two files by the camera
  // comes out as one copy, and the pass is one recording, done.
  void aSplitShotOfAnAvchdCardIsCopiedAsOne() {
    // The trailing slash lets card + "STREAM" and card + "PLAYLIST" name the subfolders directly.
    const QString card = m_source + "/PRIVATE/AVCHD/BDMV/";
    QVERIFY(QDir().mkpath(card + "STREAM") && QDir().mkpath(card + "PLAYLIST"));
    // The second part is twice the sample, 10000 bytes, so the joined copy is 15000 bytes. Putting
    // the parts in the wrong order would fail the comparison.
    const QByteArray first = SampleBytes(), second = SampleBytes().repeated(2);
    WriteFile(card + "STREAM/00001.MTS", first);
    WriteFile(card + "STREAM/00002.MTS", second);
    // The playlist names clip 00001 and then clip 00002, which is what ties the two files into one
    // shot.
    const auto list = vidmend::testing::PlayListBytes({{{"00001", 1}, {"00002", 6}}});
    WriteFile(card + "PLAYLIST/00000.MPL",
              QByteArray(reinterpret_cast<const char*>(list.data()), static_cast<int>(list.size())));
    CMainDlg dialog;
    QVERIFY(dialog.Create());
    FillFields(dialog);
    dialog.SetDlgItemText(IDC_FROM_EXTENSION, "MTS");
    dialog.SetDlgItemText(IDC_TO_EXTENSION, "MTS");
    // The clips lie several folders below the source folder, so subfolders must be searched.
    dialog.CheckDlgButton(IDC_COPY_FROM_SUB_DIRS, 1);
    MessageBoxRecorder boxes;
    dialog.OnCopyFiles();

    QCOMPARE(boxes.calls.size(), std::size_t{1});
    // Both parts are in the one copy; init()'s recording of another
    // extension stays on the card.
    QCOMPARE(boxes.calls[0].text,
             std::string("Done\n\nEvery recording was read back from the target folder and is "
                         "identical.\n\nThe card also holds 1 file that was not copied "
                         "(20090627-093350.mpg): copy it before you format it."));
    // Only the shot: init()'s recording carries another extension.
    const QStringList copies = QDir(m_target).entryList({"*.MTS"}, QDir::Files);
    // Only one .MTS file exists although the card has two clips. Its name is not asserted, so the
    // check reads the sole entry.
    QCOMPARE(copies.size(), 1);
    QCOMPARE(ReadFile(m_target + "/" + copies[0]), first + second);
    // The playlist is not copied.
    QVERIFY(!QFile::exists(m_target + "/00000.MPL"));
  }

  // "SOURCE" and "TARGET" are swapped for the real folders in the test. "both empty" reports the
  // source field, so the source is checked before the target.
  void emptyFolderFieldRunsNoPass_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("text");
    QTest::newRow("both empty") << "" << "" << "Type the folder to copy from.";
    QTest::newRow("source of spaces") << "   " << "TARGET" << "Type the folder to copy from.";
    QTest::newRow("target empty") << "SOURCE" << "" << "Type the folder to copy the files to.";
    QTest::newRow("target of spaces") << "SOURCE" << " " << "Type the folder to copy the files to.";
  }
  void emptyFolderFieldRunsNoPass() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, text);
    CMainDlg dialog;
    QVERIFY(dialog.Create());
    FillFields(dialog);
    // The placeholders are replaced in the fetched values before they are typed into the fields.
    from.replace("SOURCE", m_source);
    to.replace("TARGET", m_target);
    dialog.SetDlgItemText(IDC_FROM_DIRECTORY, from.toUtf8().constData());
    dialog.SetDlgItemText(IDC_TO_DIRECTORY, to.toUtf8().constData());
    MessageBoxRecorder boxes;
    dialog.OnCopyFiles();

    QCOMPARE(boxes.calls.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(boxes.calls[0].text), text);
    QCOMPARE(boxes.calls[0].owner, dialog.m_hWnd);
    QCOMPARE(boxes.calls[0].type, MB_OK | MB_ICONWARNING);
    // No pass, no save.
    QCOMPARE(StoredSetting("from directory"), std::string("<missing>"));
    QCOMPARE(StoredSetting("to extension"), std::string("<missing>"));
    QVERIFY(QDir(m_target).isEmpty());
  }

  void missingSourceFolderIsNamed() {
    CMainDlg dialog;
    QVERIFY(dialog.Create());
    FillFields(dialog);
    // The misspelt folder lies under the folders' root, which exists, so only the last component
    // is missing.
    const QString typo = m_folders->Path() + "/crad";
    dialog.SetDlgItemText(IDC_FROM_DIRECTORY, typo.toUtf8().constData());
    MessageBoxRecorder boxes;
    dialog.OnCopyFiles();

    QCOMPARE(boxes.calls.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(boxes.calls[0].text),
             "The folder " + typo + "/ was not found. Nothing was copied.");
    // The caption is still "Copying Complete" although nothing was copied. The warning icon is
    // what marks the failure.
    QCOMPARE(boxes.calls[0].caption, std::string("Copying Complete"));
    QCOMPARE(boxes.calls[0].type, MB_OK | MB_ICONWARNING);
    QCOMPARE(boxes.calls[0].owner, dialog.m_hWnd);
    // The settings are saved after every pass.
    QCOMPARE(StoredSetting("from directory"), (typo + "/").toStdString());
  }

  // Each row gives the selected index, whether a character is typed into the combo's editor
  // afterwards, and the value expected in storage. Without typing, the stored value is the index
  // plus one (3 gives "4", 1 gives "2"). Typing gives "1" whatever was selected.
  void dateFormatFromTheDropDown_data() {
    QTest::addColumn<int>("selection");
    QTest::addColumn<bool>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("yyyymmdd") << 3 << false << "4";
    QTest::newRow("dd-mm-yyyy") << 1 << false << "2";
    QTest::newRow("typed into the field") << 3 << true << "1";
  }
  void dateFormatFromTheDropDown() {
    QFETCH(int, selection);
    QFETCH(bool, typed);
    QFETCH(QString, stored);
    CMainDlg dialog;
    QVERIFY(dialog.Create());
    FillFields(dialog);
    auto* combo = ControlOf<QComboBox>(dialog, IDC_DATE_FORMAT);
    combo->setCurrentIndex(selection);
    // Appending "x" to the edit text after the selection is made leaves the combo's text unlike
    // any list entry.
    if (typed) QTest::keyClicks(combo->lineEdit(), "x");
    MessageBoxRecorder boxes;
    dialog.OnCopyFiles();
    QCOMPARE(QString::fromStdString(StoredSetting("directory date format")), stored);
  }

  void overwriteReplacesYetIsUncheckedAtTheNextStart() {
    WriteFile(m_target + "/" + kRecording, "old copy");
    {
      CMainDlg dialog;
      QVERIFY(dialog.Create());
      FillFields(dialog);
      dialog.CheckDlgButton(IDC_OVERWRITE, 1);
      MessageBoxRecorder boxes;
      dialog.OnCopyFiles();
      QCOMPARE(boxes.calls.size(), std::size_t{1});  // "Done" alone: no prompt
    }
    // With overwrite ticked, the "old copy" is replaced by the full recording.
    QCOMPARE(ReadFile(m_target + "/" + kRecording), SampleBytes());
    CMainDlg next;
    QVERIFY(next.Create());
    // The box comes up unticked because the overwrite state is not stored (see
    // savedValuesGetTheSeparator). The saved source folder, with its added "/", is restored.
    QCOMPARE(next.IsDlgButtonChecked(IDC_OVERWRITE), 0u);
    QCOMPARE(TextOf(next, IDC_FROM_DIRECTORY), (m_source + "/").toStdString());
  }

  void abortStillSavesAndSaysWhereItStopped() {
    WriteFile(m_target + "/" + kRecording, "old copy");
    // A second recording is added. The box below says "0 of 2", so the pass stopped on kRecording
    // before it ever reached this one.
    WriteFile(m_source + "/20090627-100000.mpg", SampleBytes());
    CMainDlg dialog;
    QVERIFY(dialog.Create());
    FillFields(dialog);
    // IDABORT answers the overwrite question for kRecording; IDOK answers the "Copying Stopped"
    // box.
    MessageBoxRecorder boxes({IDABORT, IDOK});
    dialog.OnCopyFiles();

    QCOMPARE(boxes.calls.size(), std::size_t{2});
    const framework::MessageBoxCall& prompt = boxes.calls[0];
    QCOMPARE(prompt.caption, std::string("Warning"));
    // The question has no owner window, while the end box is owned by the dialog.
    QCOMPARE(prompt.owner, HWND{nullptr});
    QCOMPARE(prompt.type, MB_ABORTRETRYIGNORE | MB_ICONQUESTION | MB_DEFBUTTON1);
    QVERIFY(prompt.text.find("File probably already exists.") != std::string::npos);
    QCOMPARE(boxes.calls[1].text,
             std::string("Copying was stopped at ") + kRecording +
                 ". 0 of 2 files were copied before it.\n\nDo not format the card yet: not "
                 "every recording was copied and read back.");
    QCOMPARE(boxes.calls[1].caption, std::string("Copying Stopped"));
    QCOMPARE(boxes.calls[1].type, MB_OK | MB_ICONWARNING);
    QCOMPARE(StoredSetting("from directory"), (m_source + "/").toStdString());
    // Aborting leaves the existing copy as it was, and the fields are saved anyway.
    QCOMPARE(ReadFile(m_target + "/" + kRecording), QByteArray("old copy"));
  }

  void secondCopyFilesAndCloseAreRefusedDuringAPass() {
    WriteFile(m_target + "/" + kRecording, "old copy");
    CMainDlg dialog;
    QVERIFY(dialog.Create());
    FillFields(dialog);
    QWidget* window = framework::WidgetOf(dialog);
    MessageBoxRecorder boxes({IDIGNORE, IDOK});
    // While the question is up, every way to start another pass or close the window is tried: OK,
    // Return in a field, Cancel, Escape and closing the window itself. Exactly two boxes and a
    // still-visible window show that each was refused.
    boxes.onBox = [&](const framework::MessageBoxCall& call) {
      if (call.caption != "Warning") return;
      // While the prompt is open the dialog still takes messages.
      QTest::mouseClick(ControlOf<QPushButton>(dialog, IDOK), Qt::LeftButton);
      QTest::keyClick(ControlOf(dialog, IDC_TO_EXTENSION), Qt::Key_Return);
      QTest::mouseClick(ControlOf<QPushButton>(dialog, IDCANCEL), Qt::LeftButton);
      QTest::keyClick(window, Qt::Key_Escape);
      window->close();
    };
    dialog.OnCopyFiles();
    QCOMPARE(boxes.calls.size(), std::size_t{2});  // the prompt and one end-of-pass box
    QVERIFY(window->isVisible());
    // Afterwards Close works again.
    QTest::mouseClick(ControlOf<QPushButton>(dialog, IDCANCEL), Qt::LeftButton);
    QVERIFY(!window->isVisible());
  }

  void longFolderTextIsUsedWhole() {
    // Deeper than 289 characters: a cut path would name another folder.
    QString deep = m_source;
    while (deep.size() < 320) deep += "/sub-folder-with-a-long-name";
    QVERIFY(QDir().mkpath(deep));
    WriteFile(deep + "/20090627-120000.mpg", SampleBytes());
    CMainDlg dialog;
    QVERIFY(dialog.Create());
    FillFields(dialog);
    dialog.SetDlgItemText(IDC_FROM_DIRECTORY, deep.toUtf8().constData());
    MessageBoxRecorder boxes;
    dialog.OnCopyFiles();
    QCOMPARE(boxes.calls.size(), std::size_t{1});
    QVERIFY(QFile::exists(m_target + "/20090627-120000.mpg"));
    QCOMPARE(StoredSetting("from directory"), (deep + "/").toStdString());
  }

  // No MessageBoxRecorder is made here, so real QMessageBox windows appear. A 20 ms timer keeps
  // firing inside each box's modal loop, notes what the box looks like and clicks its first
  // button.
  void realMessageBoxes() {
    WriteFile(m_target + "/" + kRecording, "old copy");
    CMainDlg dialog;
    QVERIFY(dialog.Create());
    FillFields(dialog);
    QWidget* window = framework::WidgetOf(dialog);

    QStringList seen;
    QTimer answerer;
    answerer.setInterval(20);
    connect(&answerer, &QTimer::timeout, [&] {
      // The cast gives null when no modal window is open or the modal is not a QMessageBox, and
      // that tick does nothing.
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      QStringList buttons;
      for (QAbstractButton* button : box->buttons()) buttons << button->text();
      seen << QStringLiteral("%1|%2|%3|%4|%5")
                  .arg(box->windowTitle(), buttons.join(','))
                  .arg(box->icon())
                  .arg(box->parentWidget() == window ? "owned" : "unowned")
                  .arg(box->defaultButton() ? box->defaultButton()->text() : "");
      box->buttons().first()->click();  // Abort, then OK
    });
    answerer.start();
    dialog.OnCopyFiles();
    answerer.stop();

    // There are two boxes: the unowned Abort/Retry/Ignore question with Abort as default, then the
    // owned "Copying Stopped" box. Icons are compared through their integer values.
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[0], QStringLiteral("Warning|&Abort,&Retry,&Ignore|%1|unowned|&Abort")
                          .arg(QMessageBox::Question));
    QCOMPARE(seen[1], QStringLiteral("Copying Stopped|OK|%1|owned|OK").arg(QMessageBox::Warning));
    // The settings were stored even though the pass was aborted.
    QCOMPARE(StoredSetting("to extension"), std::string("mpg"));
  }

 private:
  // The folder paths are typed into the dialog's fields by PassFolders, which owns them.
  void FillFields(CMainDlg& dialog) { m_folders->FillFields(dialog); }

  std::unique_ptr<TempConfigHome> m_home;
  std::unique_ptr<PassFolders> m_folders;
  QString m_source;
  QString m_target;
};

QTEST_MAIN(CopyFilesTest)
#include "copy_files_test.moc"
