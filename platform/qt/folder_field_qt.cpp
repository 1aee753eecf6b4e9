// Folder fields on QLineEdit: a completer over the file system's folders, and
// an event filter that turns a dropped folder or file into the folder's path.
#include <QCompleter>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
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
  return true;
}

}  // namespace framework
