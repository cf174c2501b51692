/*
 * Finds and runs handlers by walking the message tables from the most derived class's map to the
 * root.
 */
#include "framework/message_map.h"

const framework::MessageMap* CCmdTarget::GetThisMessageMap() {
    // The root map holds only the terminating entry and has no base, which ends FindEntry's walk.
    static const framework::MessageMapEntry entries[] = {{0, 0, 0, {}}};
    static const framework::MessageMap map{nullptr, entries};
    return &map;
}

const framework::MessageMapEntry* CCmdTarget::FindEntry(UINT message, UINT code, UINT id) const {
    for (const framework::MessageMap* map = GetMessageMap(); map; map = map->base) {
        for (const framework::MessageMapEntry* entry = map->entries; entry->message != 0; ++entry) {
            if (entry->message != message) continue;
            // Code and id matter for commands only; the first match wins, so a derived class's
            // entry hides its base's.
            if (message == WM_COMMAND && (entry->code != code || entry->id != id)) continue;
            return entry;
        }
    }
    return nullptr;
}

bool CCmdTarget::OnCmdMsg(UINT code, UINT id) {
    const framework::MessageMapEntry* entry = FindEntry(WM_COMMAND, code, id);
    if (!entry) return false;
    (this->*std::get<framework::VoidHandler>(entry->handler))();
    return true;
}
