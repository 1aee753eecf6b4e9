// Folder fields on QLineEdit: a completer over the file system's folders, an
// event filter that turns a dropped folder or file into the folder's path, and
// a folder button inside the field's right edge.
#include <QCompleter>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QStyle>
#include <QMimeData>
#include <QUrl>

#include "dropped_folder.h"
#include "folder_field.h"
#include "qt_window.h"

namespace framework {

QString DroppedFolder(const QMimeData& data) {
  const QList<QUrl> urls = data.urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return {};
  QUrl url = urls.front();
  // file://server/share names another computer's file; file://localhost/ this one's.
  if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) url.setHost({});
  if (!url.host().isEmpty()) return {};
  const QFileInfo dropped(url.toLocalFile());
  if (dropped.isDir()) return QDir::toNativeSeparators(QDir::cleanPath(dropped.absoluteFilePath()));
  if (dropped.exists()) return QDir::toNativeSeparators(dropped.absolutePath());
  return {};
}

namespace {

// Takes over every drop that carries URLs; a drop of plain text stays the
// line edit's own.
class FolderDrops : public QObject {
 public:
  explicit FolderDrops(QLineEdit* edit) : QObject(edit), m_edit(edit) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != m_edit) return false;
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!drop->mimeData()->hasUrls()) return false;
        const QString folder = DroppedFolder(*drop->mimeData());
        if (folder.isEmpty()) {
          drop->ignore();
          return true;
        }
        drop->acceptProposedAction();
        if (event->type() == QEvent::Drop) {
          m_edit->setText(folder);
          m_edit->setFocus(Qt::OtherFocusReason);
        }
        return true;
      }
      default:
        return false;
    }
  }

 private:
  QLineEdit* m_edit;
};

// Opens the desktop's folder chooser at the field's folder; the folder chosen
// replaces the field's text.
void ChooseFolder(QLineEdit* edit) {
  const QString chosen =
      QFileDialog::getExistingDirectory(edit->window(), QString(), edit->text());
  if (chosen.isEmpty()) return;
  edit->setText(QDir::toNativeSeparators(chosen));
  edit->setFocus(Qt::OtherFocusReason);
}

void AddFolderButton(QLineEdit* edit) {
  QIcon icon = QIcon::fromTheme(QStringLiteral("folder-open"),
                                edit->style()->standardIcon(QStyle::SP_DirOpenIcon));
  QAction* choose = edit->addAction(icon, QLineEdit::TrailingPosition);
  choose->setObjectName(QStringLiteral("chooseFolder"));
  choose->setToolTip(QStringLiteral("Choose a folder"));
  QObject::connect(choose, &QAction::triggered, edit, [edit] { ChooseFolder(edit); });
}

}  // namespace

bool MakeFolderField(CWnd* edit) {
  auto* line = edit ? qobject_cast<QLineEdit*>(WidgetOf(*edit)) : nullptr;
  if (line == nullptr) return false;
  auto* folders = new QFileSystemModel(line);
  folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  folders->setRootPath(QString());
  auto* completer = new QCompleter(folders, line);
  line->setCompleter(completer);
  line->setAcceptDrops(true);
  line->installEventFilter(new FolderDrops(line));
  AddFolderButton(line);
  return true;
}

}  // namespace framework
