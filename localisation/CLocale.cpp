/*
 * Looks up translated texts by their key in per-locale maps, filled from static tables on first
 * use. Two independent sets of maps exist, one UTF-16 and one 8-bit, each with its own current
 * locale id and lock. Setting a locale loads its map and then publishes the id, which later
 * lookups read. Menu translation sends each item through the same lookup, then settles the
 * mnemonics among siblings.
 */
#include "CLocale.h"

#include "CMenuMnemonics.h"
#include "ITranslatableMenu.h"
#include "LocaleTables.h"
#include "TranslationMap.h"

#include <map>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <span>
#include <vector>

std::atomic<int> CLocale::m_currentLC{CLocale::English};
std::atomic<int> CLocale::m_mendrelLC{CLocale::MendrelEnglish};

namespace
{
// One map per locale id, filled from its table the first time it is needed.
template <class Ch, class Row> class LocaleMaps
{
  public:
    using Tables = std::span<const Row> (*)(int);

    LocaleMaps(int count, Tables tables) : m_maps(count), m_loaded(count, false), m_tables(tables) {}
    using String = typename TranslationMap<Ch>::String;
    using View = typename TranslationMap<Ch>::View;

    void Load(int lc)
    {
        std::unique_lock lock(m_mutex);
        LoadLocked(lc);
    }

    String Find(int lc, View key)
    {
        if (lc < 0 || lc >= static_cast<int>(m_maps.size()))
            return String(key);
        {
            // Once a map is loaded, readers share the lock, so lookups don't block each other.
            std::shared_lock lock(m_mutex);
            if (m_loaded[lc])
                return m_maps[lc].Find(key);
        }
        // The shared lock is released before this one is taken, so another thread may load the map
        // in between; LoadLocked checks the flag again.
        std::unique_lock lock(m_mutex);
        LoadLocked(lc);
        return m_maps[lc].Find(key);
    }

  private:
    void LoadLocked(int lc)
    {
        if (lc < 0 || lc >= static_cast<int>(m_maps.size()) || m_loaded[lc])
            return;
        m_maps[lc].Load(m_tables(lc));
        // Set only after the rows are in, so a load that throws leaves the locale marked as not
        // loaded.
        m_loaded[lc] = true;
    }

    std::shared_mutex m_mutex;
    std::vector<TranslationMap<Ch>> m_maps;
    std::vector<bool> m_loaded;
    Tables m_tables;
};

LocaleMaps<char16_t, LocaleRow16>& InterfaceMaps()
{
    static LocaleMaps<char16_t, LocaleRow16> maps(CLocale::LocaleCount, &GetLocaleTable);
    return maps;
}

LocaleMaps<char, LocaleRow8>& MendrelMaps()
{
    static LocaleMaps<char, LocaleRow8> maps(CLocale::MendrelLocaleCount, &mendrel::GetLocaleTable);
    return maps;
}

void TranslateLevel(ITranslatableMenu& menu)
{
    const int count = menu.GetMenuItemCount();
    // Menu positions of the translated items, parallel to keys and texts. With a separator at
    // position 1 of three items, it holds 0 and 2.
    std::vector<int> items;
    std::vector<std::u16string> keys;
    std::vector<std::u16string> texts;
    for (int i = 0; i < count; ++i)
    {
        if (menu.IsSeparator(i))
            continue;
        items.push_back(i);
        keys.push_back(menu.GetItemText(i));
        texts.push_back(CLocale::LoadText(keys.back()));
        if (ITranslatableMenu* sub = menu.GetSubMenu(i))
            TranslateLevel(*sub);
    }
    // Needs the whole level at once, since letters must differ among siblings; each sub-menu has
    // had its own pass.
    CMenuMnemonics::Assign(texts, keys);
    for (size_t k = 0; k < items.size(); ++k)
        menu.SetItemText(items[k], texts[k]);
}
} // namespace

const char* CLocale::LanguageCode(int lc)
{
    // Indexed by the locale enum, so the order must match it: Greek is 6 and gives "el". A locale
    // added without a code here would yield a null pointer.
    static constexpr const char* codes[LocaleCount] = {"en", "fr", "de", "it", "es", "pt", "el", "sr",
                                                       "bg", "sq", "he", "ar", "zh", "ja", "ko", "nl",
                                                       "sv", "pl", "ro", "uk", "ru", "tr", "hi"};
    return lc >= 0 && lc < LocaleCount ? codes[lc] : "en";
}

const char* CLocale::MendrelLanguageCode(int lc)
{
    return lc == MendrelGreek ? "el" : lc == MendrelGerman ? "de" : "en";
}

void CLocale::LoadMap(int lc, Map& map)
{
    TranslationMap<char16_t>::LoadRows(GetLocaleTable(lc), map);
}

void CLocale::SetCurrentLocale(int lc)
{
    if (lc < 0 || lc >= LocaleCount)
        return;
    InterfaceMaps().Load(lc);
    m_currentLC = lc;
}

std::u16string CLocale::FindText(int lc, std::u16string_view key)
{
    // Right-to-left rows are written in reading order ("text...", "text:"): the bidirectional
    // layout draws a closing "..." or ':' at the left, where a Hebrew or Arabic reading ends.
    return InterfaceMaps().Find(lc, key);
}

std::u16string CLocale::LoadText(std::u16string_view key)
{
    return FindText(m_currentLC, key);
}

void CLocale::TranslateMenu(ITranslatableMenu& menu)
{
    TranslateLevel(menu);
}

void CLocale::SetMendrelLocale(int lc)
{
    if (lc < 0 || lc >= MendrelLocaleCount)
        return;
    MendrelMaps().Load(lc);
    m_mendrelLC = lc;
}

CStringA CLocale::FindText(const CStringA& key)
{
    // The key goes in with its explicit length, but the result is copied only up to its first NUL.
    std::string text = MendrelMaps().Find(m_mendrelLC, std::string_view(key.GetString(), key.GetLength()));
    return CStringA(text.c_str());
}
