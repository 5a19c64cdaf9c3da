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
    // letter, the first) and gives each other text a letter or digit that no
    // sibling uses yet (compared without case). A text with no free character
    // stays without a mnemonic.
    //
    // Words of joining or complex scripts (Arabic, the Indic scripts) and of
    // CJK never carry the mark inside them: an underline there splits a word
    // into separately shaped pieces or a cluster into a mark without its base.
    // Such texts get a Latin letter after them, "(&F)", preferably the letter
    // of the English key (keys, when given, holds one key per sibling). A
    // "(&X)" that loses its letter to a sibling goes whole, never leaving "(X)".
    static void Assign(std::vector<std::u16string>& siblings);
    static void Assign(std::vector<std::u16string>& siblings, const std::vector<std::u16string>& keys);

    static bool IsLetterOrDigit(char16_t c);
    // Upper-case fold for the scripts whose menus use case: Latin, Greek, Cyrillic.
    static char16_t Fold(char16_t c);
    // Characters a mnemonic must not mark or stand beside: letters and signs of joining and
    // complex scripts, and CJK.
    static bool KeepsWordsWhole(char16_t c);
};
