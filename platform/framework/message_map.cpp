/*
 * Dispatches a message through a chain of message maps: the object's own map first, then each base
 * map, stopping at the first matching entry and calling its handler by signature.
 */
#include "message_map.h"

namespace {

// Other messages match on the message alone; a WM_COMMAND must also match the control id in the
// low word of wParam and the notification code in the high word.
bool Matches(const MessageMapEntry& entry, UINT message, WPARAM wParam) {
  if (entry.message != message) return false;
  if (message != WM_COMMAND) return true;
  return entry.id == (wParam & 0xFFFFu) && entry.code == ((wParam >> 16) & 0xFFFFu);
}

}  // namespace

// The root map holds only the end marker and no base, which ends the walk.
const MessageMap* CCmdTarget::GetThisMessageMap() {
  static const MessageMapEntry entries[] = {{0, 0, 0, MessageSig::End, nullptr, nullptr, nullptr}};
  static const MessageMap map = {nullptr, entries};
  return &map;
}

const MessageMap* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

bool CCmdTarget::OnCmdMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  for (const MessageMap* map = GetMessageMap(); map != nullptr;
       map = map->base ? map->base() : nullptr) {
    for (const MessageMapEntry* entry = map->entries; entry->sig != MessageSig::End; ++entry) {
      if (!Matches(*entry, message, wParam)) continue;
      // A matched entry counts as handled whatever its signature; result stays 0 unless it returns
      // a drag icon.
      result = 0;
      switch (entry->sig) {
        case MessageSig::Void:
          (this->*entry->handler)();
          break;
        case MessageSig::SysCommand:
          (this->*entry->sysCommandHandler)(static_cast<UINT>(wParam), lParam);
          break;
        case MessageSig::QueryDragIcon:
          result = reinterpret_cast<LRESULT>((this->*entry->dragIconHandler)());
          break;
        case MessageSig::End:
          break;
      }
      return true;
    }
  }
  return false;
}
