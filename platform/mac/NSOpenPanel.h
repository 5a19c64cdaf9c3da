// The open panel: files and/or folders, one or several, with the save panel's title and prompt.
#pragma once

#include "NSSavePanel.h"

class NSOpenPanel : public NSSavePanel
{
  public:
    // A new panel chooses one file.
    NSOpenPanel() { m_canChooseFiles = true; }
    static NSOpenPanel openPanel() { return NSOpenPanel(); }

    void setCanChooseFiles(bool can) { m_canChooseFiles = can; }
    void setCanChooseDirectories(bool can) { m_canChooseDirectories = can; }
    void setAllowsMultipleSelection(bool allows) { m_allowsMultipleSelection = allows; }
    bool canChooseFiles() const { return m_canChooseFiles; }
    bool canChooseDirectories() const { return m_canChooseDirectories; }
    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    bool isOpenPanel() const override { return true; }

    // Every chosen path after an OK.
    const std::vector<QUrl>& URLs() const { return m_urls; }
};
