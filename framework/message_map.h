#pragma once

// Message maps: each class that handles messages lists them in a table, which
// dispatch searches from the most derived class to its bases.

#include <windows.h>

#include <variant>

class CCmdTarget;

namespace framework {

using VoidHandler = void (CCmdTarget::*)();
using SysCommandHandler = void (CCmdTarget::*)(UINT, LPARAM);
using QueryIconHandler = HCURSOR (CCmdTarget::*)();
using Handler = std::variant<std::monostate, VoidHandler, SysCommandHandler, QueryIconHandler>;

struct MessageMapEntry {
    UINT message;  // 0 ends the table
    UINT code;     // WM_COMMAND notification code
    UINT id;       // WM_COMMAND control or command id
    Handler handler;
};

struct MessageMap {
    const MessageMap* base;
    const MessageMapEntry* entries;
};

}  // namespace framework

// Anything that can receive commands: windows and the application.
class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;

    // The entry for a message, searched through this class and its bases;
    // null when none handles it.
    const framework::MessageMapEntry* FindEntry(UINT message, UINT code, UINT id) const;

    // Runs the map's handler for a command (WM_COMMAND); false when none.
    bool OnCmdMsg(UINT code, UINT id);

    static const framework::MessageMap* GetThisMessageMap();

protected:
    virtual const framework::MessageMap* GetMessageMap() const { return GetThisMessageMap(); }
};

#define DECLARE_MESSAGE_MAP()                                 \
public:                                                       \
    static const framework::MessageMap* GetThisMessageMap(); \
                                                              \
protected:                                                    \
    const framework::MessageMap* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                       \
    const framework::MessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); }   \
    const framework::MessageMap* theClass::GetThisMessageMap() {                                    \
        using ThisClass [[maybe_unused]] = theClass;                                                \
        using TheBaseClass = baseClass;                                                             \
        static const framework::MessageMapEntry entries[] = {

#define END_MESSAGE_MAP()                                                               \
    {0, 0, 0, {}}};                                                                     \
    static const framework::MessageMap map{TheBaseClass::GetThisMessageMap(), entries}; \
    return &map;                                                                        \
    }

#define ON_COMMAND(id, memberFunction) \
    {WM_COMMAND, 0, (id), framework::Handler{static_cast<framework::VoidHandler>(memberFunction)}},
#define ON_BN_CLICKED(id, memberFunction) \
    {WM_COMMAND, BN_CLICKED, (id), framework::Handler{static_cast<framework::VoidHandler>(memberFunction)}},
#define ON_WM_PAINT() \
    {WM_PAINT, 0, 0, framework::Handler{static_cast<framework::VoidHandler>(&ThisClass::OnPaint)}},
#define ON_WM_SYSCOMMAND() \
    {WM_SYSCOMMAND, 0, 0, framework::Handler{static_cast<framework::SysCommandHandler>(&ThisClass::OnSysCommand)}},
#define ON_WM_QUERYDRAGICON() \
    {WM_QUERYDRAGICON, 0, 0,  \
     framework::Handler{static_cast<framework::QueryIconHandler>(&ThisClass::OnQueryDragIcon)}},
