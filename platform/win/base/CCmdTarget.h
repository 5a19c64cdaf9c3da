// An object that handles menu, accelerator and toolbar commands through a table of command ids,
// and says through CCmdUI whether each of its commands is enabled and checked.
#pragma once

#include "WinTypes.h"

#include <functional>
#include <vector>

// The state a command's update handler sets on the item (menu entry, toolbar button) it stands for.
class CCmdUI
{
  public:
    explicit CCmdUI(UINT nID = 0) : m_nID(nID) {}
    virtual ~CCmdUI() = default;
    virtual void Enable(BOOL bOn = TRUE)
    {
        m_bEnabled = bOn != FALSE;
        m_bEnableChanged = true;
    }
    virtual void SetCheck(int nCheck = 1) { m_nCheck = nCheck; }

    UINT m_nID;
    bool m_bEnabled = true;
    bool m_bEnableChanged = false;
    int m_nCheck = 0;
};

enum : int
{
    CN_COMMAND = 0,
    CN_UPDATE_COMMAND_UI = -1
};

class CCmdTarget
{
  public:
    CCmdTarget() = default;
    virtual ~CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // CN_COMMAND runs the handler of nID; CN_UPDATE_COMMAND_UI runs its update handler on the CCmdUI in
    // pExtra, or enables the item when the command has a handler but no update handler. TRUE when this
    // target (or one it routes to) handled the id.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo);

    // The message-map entries: a command, a range of commands, and their update handlers.
    void MapCommand(UINT nID, std::function<void()> handler);
    void MapCommandRange(UINT nFirst, UINT nLast, std::function<void(UINT)> handler);
    void MapUpdateCommandUI(UINT nID, std::function<void(CCmdUI*)> handler);
    void MapUpdateCommandUIRange(UINT nFirst, UINT nLast, std::function<void(CCmdUI*)> handler);
    // True when this target's own table has a command handler for nID.
    bool HasCommand(UINT nID) const;

  protected:
    // This target's own table only, without routing.
    BOOL DispatchOwn(UINT nID, int nCode, void* pExtra);

  private:
    struct Entry
    {
        UINT first;
        UINT last;
        std::function<void(UINT)> command;
        std::function<void(CCmdUI*)> update;
    };
    const Entry* Find(UINT nID, bool bUpdate) const;
    // Later entries win, so a handler mapped again replaces the earlier one.
    std::vector<Entry> m_entries;
};
