// One language's translations as the lookup uses them: key to text, with variants, fall-backs and markers.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Ch is char16_t for the interface tables and char (UTF-8) for the
// three-language build; Row is the matching table row.
template <class Ch> class TranslationMap
{
  public:
    using String = std::basic_string<Ch>;
    using View = std::basic_string_view<Ch>;
    // Keys order by their code units: case-sensitive, no collation.
    using Map = std::map<String, String, std::less<>>;

    // Rows go in table order and an insert never replaces a value, so the first
    // row of a key wins, and a variant made from an earlier row wins over a
    // later row whose key equals it. The variant (key and text without any '&'
    // or "...") follows a row whose key has a '&' or "..." past its first
    // character, so that callers passing the bare words find the menu's text.
    template <class Row> static void LoadRows(std::span<const Row> rows, Map& map)
    {
        for (const Row& row : rows)
        {
            View key = ViewOf(row.key), text = ViewOf(row.text);
            map.emplace(String(key), String(text));
            size_t amp = key.find(Ch('&'));
            size_t ell = key.find(Ellipsis());
            if ((amp != View::npos && amp > 0) || (ell != View::npos && ell > 0))
                map.emplace(Variant(key), Variant(text));
        }
    }

    template <class Row> void Load(std::span<const Row> rows) { LoadRows(rows, m_map); }

    // The text to show for key: its translation; the key when there is none
    // or it is empty. A key with "(p)"/"(f)" markers that the map lacks is
    // looked up without them and shown without them.
    String Find(View key) const
    {
        if (auto text = Lookup(key))
            return *text;
        String bare(key);
        if (StripMarkers(bare))
        {
            if (auto text = Lookup(bare))
                return *text;
            return bare;
        }
        return String(key);
    }

    static String Variant(View s)
    {
        String out(s);
        const Ch amp[] = {'&', 0};
        RemoveAll(out, amp);
        RemoveAll(out, Ellipsis());
        return out;
    }

    // Removes every "(p)" or "(f)" that ends a word; true when there was one.
    static bool StripMarkers(String& s)
    {
        bool any = false;
        for (size_t i = 1; i + 3 <= s.size();)
        {
            if (s[i] == Ch('(') && (s[i + 1] == Ch('p') || s[i + 1] == Ch('f')) &&
                s[i + 2] == Ch(')') && s[i - 1] != Ch(' '))
            {
                s.erase(i, 3);
                any = true;
            }
            else
                ++i;
        }
        return any;
    }

    static void RemoveAll(String& s, View what)
    {
        for (size_t at = s.find(what); at != String::npos; at = s.find(what, at))
            s.erase(at, what.size());
    }

  private:
    static View Ellipsis()
    {
        static constexpr Ch dots[] = {'.', '.', '.', 0};
        return dots;
    }

    static View ViewOf(const Ch* p) { return p ? View(p) : View(); }

    std::optional<String> Lookup(View key) const
    {
        auto it = m_map.find(key);
        if (it == m_map.end() || it->second.empty())
            return std::nullopt;
        return it->second;
    }

    Map m_map;
};
