// Message maps: a small static table per class that routes window messages and
// control notifications to the class's On... handlers. A class's table is
// searched before its base class's; the first matching entry wins.
#pragma once

#include "win_types.h"

class CCmdTarget;

using AFX_PMSG = void (CCmdTarget::*)();
using AFX_PMSG_SYSCOMMAND = void (CCmdTarget::*)(UINT, LPARAM);
using AFX_PMSG_DRAGICON = HCURSOR (CCmdTarget::*)();

// How an entry's handler is called.
enum class MessageSig {
  End,            // ends a table
  Void,           // void Handler()
  SysCommand,     // void Handler(UINT id, LPARAM lParam)
  QueryDragIcon,  // HCURSOR Handler()
};

struct MessageMapEntry {
  UINT message;
  UINT code;  // notification code, for WM_COMMAND
  UINT id;    // control or command id, for WM_COMMAND
  MessageSig sig;
  // The handler, in the member that its signature names.
  AFX_PMSG handler;
  AFX_PMSG_SYSCOMMAND sysCommandHandler;
  AFX_PMSG_DRAGICON dragIconHandler;
};

struct MessageMap {
  const MessageMap* (*base)();  // nullptr at the root
  const MessageMapEntry* entries;
};

inline constexpr WPARAM MakeCommandParam(UINT id, UINT code) {
  return static_cast<WPARAM>((id & 0xFFFFu) | ((code & 0xFFFFu) << 16));
}

#define DECLARE_MESSAGE_MAP()                          \
 protected:                                            \
  static const ::MessageMap* GetThisMessageMap();      \
  const ::MessageMap* GetMessageMap() const override;  \
                                                       \
 private:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                  \
  const ::MessageMap* theClass::GetMessageMap() const {                        \
    return GetThisMessageMap();                                                \
  }                                                                            \
  const ::MessageMap* theClass::GetThisMessageMap() {                          \
    using ThisClass [[maybe_unused]] = theClass;                               \
    using TheBaseClass = baseClass;                                            \
    static const ::MessageMapEntry entries[] = {
#define END_MESSAGE_MAP()                                                      \
  {0, 0, 0, ::MessageSig::End, nullptr, nullptr, nullptr}                      \
  }                                                                            \
  ;                                                                            \
  static const ::MessageMap map = {&TheBaseClass::GetThisMessageMap, entries}; \
  return &map;                                                                 \
  }

#define ON_COMMAND(id, handler)                                     \
  {::WM_COMMAND, ::BN_CLICKED, static_cast<UINT>(id), ::MessageSig::Void, \
   static_cast<::AFX_PMSG>(&ThisClass::handler), nullptr, nullptr},
#define ON_BN_CLICKED(id, handler) ON_COMMAND(id, handler)
#define ON_EN_CHANGE(id, handler)                                   \
  {::WM_COMMAND, ::EN_CHANGE, static_cast<UINT>(id), ::MessageSig::Void, \
   static_cast<::AFX_PMSG>(&ThisClass::handler), nullptr, nullptr},
#define ON_WM_PAINT()                                                            \
  {::WM_PAINT, 0, 0, ::MessageSig::Void, static_cast<::AFX_PMSG>(&ThisClass::OnPaint), \
   nullptr, nullptr},
#define ON_WM_SYSCOMMAND()                                         \
  {::WM_SYSCOMMAND, 0, 0, ::MessageSig::SysCommand,                \
   nullptr, static_cast<::AFX_PMSG_SYSCOMMAND>(&ThisClass::OnSysCommand), nullptr},
#define ON_WM_QUERYDRAGICON()                                      \
  {::WM_QUERYDRAGICON, 0, 0, ::MessageSig::QueryDragIcon,          \
   nullptr, nullptr, static_cast<::AFX_PMSG_DRAGICON>(&ThisClass::OnQueryDragIcon)},

// The root of every message-map chain.
class CCmdTarget {
 public:
  virtual ~CCmdTarget() = default;

  // Finds the entry for a message in this object's map chain and calls its
  // handler. False when no entry matches.
  bool OnCmdMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

 protected:
  static const MessageMap* GetThisMessageMap();
  virtual const MessageMap* GetMessageMap() const;
};
