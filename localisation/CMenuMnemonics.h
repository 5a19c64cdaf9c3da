// Mnemonics of menu items: finding the one a text carries and giving every sibling a distinct one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CMenuMnemonics
{
  public:
    // Index of the character a single '&' marks, before the tab; -1 when the
    // text carries none ("&&" is a literal ampersand, not a mnemonic).
    static int Find(std::u16string_view text);

    // Keeps the mnemonics the texts carry (of two siblings carrying the same
    // letter, the first) and gives each other text the first letter or digit
    // before its tab that no sibling uses yet (compared without case). A text
    // with no free character stays without a mnemonic.
    static void Assign(std::vector<std::u16string>& siblings);

    static bool IsLetterOrDigit(char16_t c);
    // Upper-case fold for the scripts whose menus use case: Latin, Greek, Cyrillic.
    static char16_t Fold(char16_t c);
};
