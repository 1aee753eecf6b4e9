// Task progress on the desktop's session bus: the launcher-entry signal that
// docks and taskbars read for the program's desktop entry, and desktop
// notifications. Where no bus or no listener is there, nothing happens.
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QVariantMap>

#include "qt_window.h"
#include "task_progress.h"

namespace framework {
namespace {

constexpr char kLauncherEntryInterface[] = "com.canonical.Unity.LauncherEntry";
constexpr char kNotificationsService[] = "org.freedesktop.Notifications";
constexpr char kNotificationsPath[] = "/org/freedesktop/Notifications";

// The desktop entry's id, "org.example.vidmend.desktop".
QString DesktopEntryId() { return QGuiApplication::desktopFileName() + ".desktop"; }

// An object path of the program's own: its desktop entry's name with the dots
// as slashes.
QString LauncherEntryPath() {
  QString name = QGuiApplication::desktopFileName();
  if (name.isEmpty()) name = QStringLiteral("application");
  for (QChar& c : name) {
    if (!c.isLetterOrNumber()) c = QLatin1Char('_');
  }
  return QStringLiteral("/com/canonical/unity/launcherentry/") + name;
}

}  // namespace

void ShowTaskProgress(CWnd& window, TaskProgress state, int percent) {
  (void)window;  // the entry is the program's, not one window's
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  QDBusMessage update =
      QDBusMessage::createSignal(LauncherEntryPath(), kLauncherEntryInterface, "Update");
  QVariantMap properties;
  properties.insert("progress", percent / 100.0);
  properties.insert("progress-visible", state != TaskProgress::None);
  properties.insert("urgent", state == TaskProgress::Error);
  update << QStringLiteral("application://") + DesktopEntryId() << properties;
  bus.send(update);
}

bool IsActiveWindow(const CWnd& window) {
  const QWidget* widget = WidgetOf(window);
  return widget != nullptr && widget->isActiveWindow();
}

void DrawAttention(CWnd& window, const std::string& title, const std::string& text) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (bus.isConnected()) {
    QDBusMessage notify = QDBusMessage::createMethodCall(
        kNotificationsService, kNotificationsPath, kNotificationsService, "Notify");
    QVariantMap hints;
    hints.insert("desktop-entry", QGuiApplication::desktopFileName());
    notify << QGuiApplication::applicationDisplayName() << 0u << QStringLiteral("vidmend")
           << QString::fromStdString(title) << QString::fromStdString(text) << QStringList()
           << hints << -1;
    // Sent without waiting for the reply: a missing notification service
    // must not hold the dialog.
    bus.send(notify);
  }
  if (QWidget* widget = WidgetOf(window)) QApplication::alert(widget);
}

}  // namespace framework
