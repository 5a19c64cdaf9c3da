/*
 * Keeps one table of id ranges with their handlers and runs the entry that matches a command.
 * Single ids are stored as ranges of one, so Find serves both kinds. OnCmdMsg goes straight to
 * DispatchOwn here; an override can add routing around it.
 */
#include "CCmdTarget.h"

void CCmdTarget::MapCommand(UINT nID, std::function<void()> handler)
{
    m_entries.push_back({nID, nID, [h = std::move(handler)](UINT) { h(); }, nullptr});
}

void CCmdTarget::MapCommandRange(UINT nFirst, UINT nLast, std::function<void(UINT)> handler)
{
    m_entries.push_back({nFirst, nLast, std::move(handler), nullptr});
}

void CCmdTarget::MapUpdateCommandUI(UINT nID, std::function<void(CCmdUI*)> handler)
{
    m_entries.push_back({nID, nID, nullptr, std::move(handler)});
}

void CCmdTarget::MapUpdateCommandUIRange(UINT nFirst, UINT nLast, std::function<void(CCmdUI*)> handler)
{
    m_entries.push_back({nFirst, nLast, nullptr, std::move(handler)});
}

const CCmdTarget::Entry* CCmdTarget::Find(UINT nID, bool bUpdate) const
{
    // Entries of the other kind are skipped: with a command on 100 to 199 and a later update
    // handler on 150, a command search for 150 still finds the range.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
        if (nID >= it->first && nID <= it->last && (bUpdate ? bool(it->update) : bool(it->command)))
            return &*it;
    return nullptr;
}

bool CCmdTarget::HasCommand(UINT nID) const
{
    return Find(nID, false) != nullptr;
}

BOOL CCmdTarget::DispatchOwn(UINT nID, int nCode, void* pExtra)
{
    if (nCode == CN_UPDATE_COMMAND_UI)
    {
        auto* pUI = static_cast<CCmdUI*>(pExtra);
        if (const Entry* e = Find(nID, true))
        {
            // A null pExtra still yields TRUE, which lets a caller ask whether the id is handled.
            if (pUI) e->update(pUI);
            return TRUE;
        }
        if (Find(nID, false))
        {
            if (pUI) pUI->Enable(TRUE);
            return TRUE;
        }
        return FALSE;
    }
    if (const Entry* e = Find(nID, false))
    {
        // A copy: the handler may map commands, which can move the table.
        const auto handler = e->command;
        handler(nID);
        return TRUE;
    }
    return FALSE;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, void*)
{
    return DispatchOwn(nID, nCode, pExtra);
}
