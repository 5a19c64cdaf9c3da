// The translation lookup: every user-visible text is keyed by its English form and shown in the chosen language.
#pragma once

#include "CStringA.h"

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <string_view>

class ITranslatableMenu;

// All members are static and safe to call from any thread.
//
// The interface lookup works on UTF-16 (std::u16string) so that the Windows
// kit can build its CString on it: FindText(id, key) and LoadText(key) take a
// key as the program passes it and return the text to show, never an empty
// string for a non-empty key.
//
// The three-language build (ids 0 English, 1 Greek, 2 German) works on UTF-8
// CStringA through FindText(key) and SetMendrelLocale.
class CLocale
{
  public:
    enum locale
    {
        English, French, German, Italian, Spanish, Portuguese, Greek, Serbian,
        Bulgarian, Albanian, Hebrew, Arabic, Chinese, Japanese, Korean, Dutch,
        Swedish, Polish, Romanian, Ukrainian, Russian, Turkish, Hindi,
        LocaleCount
    };
    enum mendrelLocale
    {
        MendrelEnglish, MendrelGreek, MendrelGerman, MendrelLocaleCount
    };

    // Keys order by their UTF-16 code units: case-sensitive, no collation.
    using Map = std::map<std::u16string, std::u16string, std::less<>>;

    // Inserts the rows of lc's table into map in table order. A key already in
    // the map keeps its value, so the first row of a key wins. After a row whose
    // key has a '&' or a "..." past its first character comes its variant: key
    // and translation without any '&' or "...".
    static void LoadMap(int lc, Map& map);

    // The ISO 639-1 code of an interface language ("en", "fr", ... "hi"); "en" for an id outside the range.
    static const char* LanguageCode(int lc);
    // The same for the three-language build ("en", "el", "de").
    static const char* MendrelLanguageCode(int lc);

    // Makes lc (0..22) the current interface language and loads its table.
    // An id outside the range is ignored.
    static void SetCurrentLocale(int lc);

    // The translation of key in locale lc; the key itself when the table has
    // none or an empty one. A key with a "(p)" or "(f)" marker that the table
    // lacks is looked up without its markers, and shown without them. Texts
    // come in reading order in every language, right-to-left ones included.
    // Hebrew and Arabic: texts read, and windows are laid out, from the right.
    static bool IsRightToLeft(int lc) { return lc == Hebrew || lc == Arabic; }
    static std::u16string FindText(int lc, std::u16string_view key);

    // FindText in the current interface language.
    static std::u16string LoadText(std::u16string_view key);

    // Translates every item of the menu tree (whole text, shortcut included),
    // keeps the mnemonics the translations carry and gives the other items
    // distinct ones level by level.
    static void TranslateMenu(ITranslatableMenu& menu);

    // The three-language build: its current language and its lookup.
    static void SetMendrelLocale(int lc);
    static CStringA FindText(const CStringA& key);

    // The current interface locale id; 0 (English) at start.
    static std::atomic<int> m_currentLC;
    // The three-language build's current id; 0 (English) at start.
    static std::atomic<int> m_mendrelLC;
};
