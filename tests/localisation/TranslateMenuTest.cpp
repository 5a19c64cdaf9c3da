#include "CLocale.h"
#include "CMenuMnemonics.h"
#include "ITranslatableMenu.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
// A plain menu tree standing in for the platform's menus.
class FakeMenu : public ITranslatableMenu
{
  public:
    struct Item
    {
        std::u16string text; // empty: separator
        std::unique_ptr<FakeMenu> sub;
    };

    FakeMenu& Add(std::u16string text)
    {
        items.push_back({std::move(text), nullptr});
        return *this;
    }
    FakeMenu& Separator() { return Add(u""); }
    FakeMenu& Sub(std::u16string text)
    {
        items.push_back({std::move(text), std::make_unique<FakeMenu>()});
        return *items.back().sub;
    }

    int GetMenuItemCount() const override { return static_cast<int>(items.size()); }
    bool IsSeparator(int i) const override { return items[i].text.empty(); }
    std::u16string GetItemText(int i) const override { return items[i].text; }
    void SetItemText(int i, const std::u16string& text) override { items[i].text = text; }
    ITranslatableMenu* GetSubMenu(int i) override { return items[i].sub.get(); }

    std::vector<Item> items;
};

// Every level's mnemonics are distinct (without case) and each item has one
// when a free letter was left for it.
void ExpectDistinctMnemonics(const FakeMenu& menu)
{
    std::set<char16_t> seen;
    for (const auto& item : menu.items)
    {
        if (item.text.empty())
            continue;
        int at = CMenuMnemonics::Find(item.text);
        ASSERT_GE(at, 0) << std::string(item.text.begin(), item.text.end());
        EXPECT_TRUE(seen.insert(CMenuMnemonics::Fold(item.text[at])).second);
        if (item.sub)
            ExpectDistinctMnemonics(*item.sub);
    }
}
} // namespace

TEST(CMenuMnemonics, FindSkipsLiteralAmpersandsAndShortcuts)
{
    EXPECT_EQ(CMenuMnemonics::Find(u"&File"), 1);
    EXPECT_EQ(CMenuMnemonics::Find(u"Save && Close"), -1);
    EXPECT_EQ(CMenuMnemonics::Find(u"Save && &Close"), 9);
    EXPECT_EQ(CMenuMnemonics::Find(u"Print\tCtrl+&P"), -1);
    EXPECT_EQ(CMenuMnemonics::Find(u"Trailing&"), -1);
}

TEST(CMenuMnemonics, AssignGivesFirstFreeLetterBeforeTheTab)
{
    std::vector<std::u16string> texts = {u"Fichier", u"Fenêtre", u"E&nregistrer",
                                         u"Annuler\tCtrl+Z", u"A && B", u"--", u"Fin\tF"};
    CMenuMnemonics::Assign(texts);
    EXPECT_EQ(texts[0], u"&Fichier");
    EXPECT_EQ(texts[1], u"F&enêtre");    // 'F' taken
    EXPECT_EQ(texts[2], u"E&nregistrer"); // carried mnemonic kept
    EXPECT_EQ(texts[3], u"&Annuler\tCtrl+Z");
    EXPECT_EQ(texts[4], u"A && &B");      // literal "&&" stays literal
    EXPECT_EQ(texts[5], u"--");           // nothing to mark
    EXPECT_EQ(texts[6], u"F&in\tF");     // 'F' taken; the shortcut is never used
    std::vector<std::u16string> cased = {u"édition", u"Écran", u"ÉCRAN"};
    CMenuMnemonics::Assign(cased);
    EXPECT_EQ(cased[0], u"&édition");
    EXPECT_EQ(cased[1], u"É&cran");
    EXPECT_EQ(cased[2], u"ÉC&RAN");
    // Two rows translated with the same letter: the second takes a free one, in any case.
    std::vector<std::u16string> clash = {u"&Bild", u"&bearbeiten\tB", u"Bl&ättern", u"&Ä"};
    CMenuMnemonics::Assign(clash);
    EXPECT_EQ(clash[0], u"&Bild");
    EXPECT_EQ(clash[1], u"b&earbeiten\tB");
    EXPECT_EQ(clash[2], u"Bl&ättern");
    EXPECT_EQ(clash[3], u"Ä");
}

TEST(CLocale, TranslateMenuInFrench)
{
    FakeMenu bar;
    FakeMenu& file = bar.Sub(u"&File");
    file.Add(u"&Open File...").Add(u"Open &Folder...").Add(u"Open &DICOMDIR...").Separator();
    file.Add(u"&Print Series...\tCtrl+P").Add(u"Sa&ve").Add(u"E&xit");
    FakeMenu& edit = bar.Sub(u"&Edit");
    edit.Add(u"&Undo\tCtrl+Z").Add(u"&Redo\tCtrl+Y").Add(u"&Copy Image\tCtrl+C");
    edit.Add(u"Apply &To Frame Range").Add(u"Untranslated && kept");
    bar.Add(u"&Help");

    CLocale::SetCurrentLocale(CLocale::French);
    CLocale::TranslateMenu(bar);
    CLocale::SetCurrentLocale(CLocale::English);

    ExpectDistinctMnemonics(bar);
    EXPECT_EQ(bar.items[1].text, u"Édi&ter"); // carries its own
    EXPECT_EQ(edit.items[0].text.substr(edit.items[0].text.find(u'\t')), u"\tCtrl+Z");
    EXPECT_EQ(edit.items[1].text.substr(edit.items[1].text.find(u'\t')), u"\tCtrl+Y");
    EXPECT_EQ(file.items[4].text.substr(file.items[4].text.find(u'\t')), u"\tCtrl+P");
    EXPECT_EQ(file.items[5].text, u"E&nregistrer");
    EXPECT_NE(edit.items[3].text.find(u"Appl&quer"), std::u16string::npos);
    EXPECT_TRUE(file.items[3].text.empty()); // separator untouched
    EXPECT_NE(edit.items[4].text.find(u"&&"), std::u16string::npos);
    std::u16string open = file.items[1].text;
    open.erase(CMenuMnemonics::Find(open) - 1, 1);
    EXPECT_EQ(open, u"Ouvrir le Dossier...");
}

// Joining and complex scripts and CJK keep their words whole: the mark goes to a "(&X)" suffix with a
// Latin letter, the English key's where it is free; a suffix that loses its letter goes whole.
TEST(CMenuMnemonics, WordsOfJoiningAndComplexScriptsStayWhole)
{
    struct Case
    {
        std::vector<std::u16string> keys, texts, expected;
    };
    const Case cases[] = {
        // Devanagari: no mark inside a cluster; the key's letter after the text, before "..." and tab.
        {{u"&Screen...", u"V&olume\tCtrl+V"},
         {u"स्क्रीन...", u"वॉल्यूम\tCtrl+V"},
         {u"स्क्रीन(&S)...", u"वॉल्यूम(&O)\tCtrl+V"}},
        // Arabic: a mark the table put inside a word moves out; a taken key letter gives the next free.
        {{u"&File", u"&Find"}, {u"&ملف", u"بح&ث"}, {u"ملف(&F)", u"بحث(&I)"}},
        // CJK: of two rows translated with one letter the second loses the whole "(&F)", never "(F)".
        {{u"&Fit To Window", u"&Full Screen"},
         {u"画面に合わせる(&F)", u"全画面(&F)"},
         {u"画面に合わせる(&F)", u"全画面(&U)"}},
        // A Latin word inside such a text may keep its mark; Hebrew letters take it inline.
        {{u"&DICOM", u"&Edit"}, {u"&DICOM ملف", u"עריכה"}, {u"&DICOM ملف", u"&עריכה"}},
        // A mark inside a word of several moves out with the key's letter in upper case; a mark in
        // a Latin word with accents stays where it is.
        {{u"&mode", u"&Edit"}, {u"وضع ال&عمل", u"Édi&ter"}, {u"وضع العمل(&M)", u"Édi&ter"}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::u16string> texts = c.texts;
        CMenuMnemonics::Assign(texts, c.keys);
        EXPECT_EQ(texts, c.expected);
    }
    // Without keys the letters come from A on.
    std::vector<std::u16string> plain = {u"画像", u"表示"};
    CMenuMnemonics::Assign(plain);
    EXPECT_EQ(plain, (std::vector<std::u16string>{u"画像(&A)", u"表示(&B)"}));
}
