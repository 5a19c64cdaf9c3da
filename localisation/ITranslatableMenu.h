// A menu as the translation sees it: a row of items, each a separator or a text that may open a sub-menu.
#pragma once

#include <string>

// The platform's menus implement this, so the lookup can translate a loaded
// menu tree and give its items mnemonics without knowing the menu toolkit.
class ITranslatableMenu
{
  public:
    virtual ~ITranslatableMenu() = default;

    virtual int GetMenuItemCount() const = 0;
    virtual bool IsSeparator(int index) const = 0;
    // The item's whole text: '&' marks the mnemonic, "&&" is a literal
    // ampersand, and a tab separates the shortcut text.
    virtual std::u16string GetItemText(int index) const = 0;
    virtual void SetItemText(int index, const std::u16string& text) = 0;
    // The sub-menu the item opens, or nullptr. The menu keeps ownership.
    virtual ITranslatableMenu* GetSubMenu(int index) = 0;
};
