// Icons of the program's resources, loaded once and shared.
#include <QIcon>
#include <QPixmap>
#include <map>
#include <memory>

#include "cwinapp.h"
#include "qt_window.h"
#include "resources.h"

namespace framework {

// Turns back the cast made by CWinApp::LoadIcon: an HICON here is a pointer to a QIcon that
// LoadIcon's cache owns.
QIcon* IconOf(HICON icon) { return reinterpret_cast<QIcon*>(icon); }

}  // namespace framework

// Builds each id's icon on its first request and keeps it in a function-static map for the life of
// the process, so later calls for that id return the same pointer. An id with no resource gives
// nullptr and is not cached.
HICON CWinApp::LoadIcon(UINT id) const {
  static std::map<UINT, std::unique_ptr<QIcon>> loaded;
  auto found = loaded.find(id);
  if (found == loaded.end()) {
    const framework::IconResource* resource = framework::FindIcon(static_cast<int>(id));
    if (resource == nullptr) return nullptr;
    auto icon = std::make_unique<QIcon>();
    for (std::size_t i = 0; i < resource->imageCount; ++i) {
      // One pixmap per XPM image of the resource.
      icon->addPixmap(QPixmap(resource->images[i].xpm));
    }
    found = loaded.emplace(id, std::move(icon)).first;
  }
  return reinterpret_cast<HICON>(found->second.get());
}
