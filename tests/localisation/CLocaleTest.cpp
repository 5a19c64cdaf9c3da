#include "CLocale.h"
#include "LocaleTables.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
std::u16string U(const char* utf8)
{
    // Test texts are ASCII or Latin-1 letters written in UTF-8.
    std::u16string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p;)
    {
        char32_t c = *p++;
        if (c >= 0xE0)
        {
            c = ((c & 0x0F) << 12) | ((p[0] & 0x3F) << 6) | (p[1] & 0x3F);
            p += 2;
        }
        else if (c >= 0xC0)
            c = ((c & 0x1F) << 6) | (*p++ & 0x3F);
        out.push_back(static_cast<char16_t>(c));
    }
    return out;
}

std::u16string Fr(const char* key)
{
    return CLocale::FindText(CLocale::French, U(key));
}
} // namespace

TEST(CLocale, EnglishShowsMarkedKeysWithoutMarkersAndTheAboutTexts)
{
    EXPECT_EQ(CLocale::FindText(CLocale::English, u"Select Series(p)"), u"Select Series");
    EXPECT_EQ(CLocale::FindText(CLocale::English, u"Internal(f)"), u"Internal");
    EXPECT_EQ(CLocale::FindText(CLocale::English, u"Open Study"), u"Open Study");
    for (const char16_t* key : {u"Copywrite Warning", u"Disclaimer"})
    {
        std::u16string text = CLocale::FindText(CLocale::English, key);
        EXPECT_NE(text, key);
        EXPECT_GT(text.size(), 100u);
    }
    EXPECT_EQ(mendrel::lc_en_count(), 6);
}

TEST(CLocale, FrenchFirstRowsVariantsAndMarkers)
{
    struct Case
    {
        const char* key;
        const char* shown;
    } cases[] = {
        {"Open Study Folder", "Ouvrir le dossier de l’examen"}, // the earlier row's variant
        {"Open Study Folder...", "Ouvrir le dossier de l’examen..."},
        {"&Edit", "Édi&ter"},
        {"Grow", "Agrandir"},
        {"All", "Tous"},
        {"Series(p)", "Séries"},
        {"Series", "Série"},
        {"Internal(f)", "Interne"}, // the table has no marked row
        {"OK", "OK"},
        {"WC", "WC"},
        {"Enable the first region\nEnable First Region", "Activer la première région"},
        {"&Undo\tCtrl+Z", "Annuler\tCtrl+Z"},
        {"Open &Folder...", "Ouvrir le Dossier..."},
        {"Open Folder", "Ouvrir un dossier"}, // the earlier "Open Folder..." row's variant
        {"Roatation X", "Rotation en X"},
        {"Rotation X", "Rotation X"}, // no row: shown as passed
        {"Zoom in by 10% (increases the apparent size)", "Agrandir de 10% (augmente la taille apparente)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Fr(c.key), U(c.shown)) << c.key;
    // Near misses match nothing.
    EXPECT_EQ(Fr("Grow "), U("Grow "));
    EXPECT_EQ(Fr("grow"), U("grow"));
}

TEST(CLocale, MarkedKeyMissingEverywhereShowsWithoutMarker)
{
    // Keys no table holds: the bare text shows, never the marker.
    EXPECT_EQ(CLocale::FindText(CLocale::German, u"Unlisted Series(p)"), u"Unlisted Series");
    EXPECT_EQ(CLocale::FindText(CLocale::German, u"All series(p) were copied"), u"All series were copied");
    EXPECT_EQ(CLocale::FindText(CLocale::German, u"Grow Slowly"), u"Grow Slowly");
    // With a row, the row's plural shows.
    EXPECT_NE(CLocale::FindText(CLocale::German, u"Series(p)"), u"Series");
    // "(p)" after a space is not a marker.
    EXPECT_EQ(CLocale::FindText(CLocale::German, u"Pages (p)"), u"Pages (p)");
}

// Right-to-left texts keep their reading order: a closing "..." or ':' stays last in the string, where
// the bidirectional layout draws it at the left, the end of the reading.
TEST(CLocale, RightToLeftTextsKeepTheirReadingOrder)
{
    for (int lc : {CLocale::Hebrew, CLocale::Arabic})
    {
        // Keys no table holds come back as they are.
        for (const char16_t* key : {u"Open &Vault...", u"Vault Keeper:", u"Vault: %s", u":"})
            EXPECT_EQ(CLocale::FindText(lc, key), key);
        // A table's own rows close with the mark, after a shortcut's tab part's text.
        const std::u16string folder = CLocale::FindText(lc, u"Open &Folder...");
        EXPECT_TRUE(folder.ends_with(u"...")) << lc;
        EXPECT_FALSE(folder.starts_with(u"...")) << lc;
        const std::u16string print = CLocale::FindText(lc, u"&Print Series...\tCtrl+P");
        EXPECT_TRUE(print.ends_with(u"...\tCtrl+P")) << lc;
        EXPECT_TRUE(CLocale::FindText(lc, u"File Size:").ends_with(u":")) << lc;
    }
}

TEST(CLocale, LoadMapKeepsTheFirstRowAndAddsVariants)
{
    CLocale::Map map;
    CLocale::LoadMap(CLocale::French, map);
    EXPECT_EQ(map.at(u"Grow"), U("Agrandir"));
    EXPECT_EQ(map.at(u"Open Study Folder"), U("Ouvrir le dossier de l’examen"));
    // A '&' in first place makes no variant.
    EXPECT_EQ(map.count(u"Undo\tCtrl+Z"), 0u);
    const size_t size = map.size();
    CLocale::LoadMap(CLocale::French, map); // a filled map takes nothing new
    EXPECT_EQ(map.size(), size);

    CLocale::Map none;
    CLocale::LoadMap(CLocale::LocaleCount, none);
    EXPECT_TRUE(none.empty());
}

TEST(CLocale, CurrentLocaleDrivesLoadText)
{
    CLocale::SetCurrentLocale(CLocale::French);
    EXPECT_EQ(CLocale::m_currentLC, CLocale::French);
    EXPECT_EQ(CLocale::LoadText(u"Grow"), U("Agrandir"));
    CLocale::SetCurrentLocale(99); // ignored
    EXPECT_EQ(CLocale::m_currentLC, CLocale::French);
    CLocale::SetCurrentLocale(CLocale::English);
    EXPECT_EQ(CLocale::LoadText(u"Grow"), u"Grow");
    EXPECT_EQ(CLocale::FindText(-1, u"Grow"), u"Grow");
}

TEST(CLocale, ThreeLanguageBuildOnUtf8)
{
    CLocale::SetMendrelLocale(CLocale::MendrelEnglish);
    EXPECT_STREQ(CLocale::FindText(CStringA("Select Series(p)")), "Select Series");
    EXPECT_STREQ(CLocale::FindText(CStringA("Copywrite Warning")), "Copywrite Warning");
    CLocale::SetMendrelLocale(CLocale::MendrelGerman);
    EXPECT_EQ(CLocale::m_mendrelLC, CLocale::MendrelGerman);
    // Whether or not German has rows yet, a marker never shows.
    EXPECT_EQ(CLocale::FindText(CStringA("Internal(f)")).Find("(f)"), -1);
    EXPECT_FALSE(CLocale::FindText(CStringA("&File")).IsEmpty());
    CLocale::SetMendrelLocale(CLocale::MendrelEnglish);
}

TEST(CLocale, ConcurrentLookupsWhileLanguagesLoad)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [t]
            {
                for (int i = 0; i < 200; ++i)
                {
                    int lc = (t + i) % CLocale::LocaleCount;
                    if (i % 50 == 0) CLocale::SetCurrentLocale(lc);
                    EXPECT_FALSE(CLocale::FindText(lc, u"Grow").empty());
                    EXPECT_FALSE(CLocale::LoadText(u"Series(p)").empty());
                }
            });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(CLocale::FindText(CLocale::French, u"Grow"), U("Agrandir"));
    CLocale::SetCurrentLocale(CLocale::English);
}
