/*
 * Translates dialogs with a small French table and checks which texts change and which controls
 * turn right to left. The table object registers itself as the translator for its lifetime, and
 * the dialogs are created after it, so they look up their texts there while they are being set up.
 * The dialogs are created without a modal loop, so the controls can be examined right after Create
 * returns.
 */
#include "CComboBox.h"
#include "CWinTestDriver.h"
#include "DialogText.h"
#include "GuiTestSupport.h"
#include "MCDialogEx.h"
#include "MCDlgInsertPassword.h"

#include <QComboBox>
#include <map>

namespace
{
// A few French rows and a settable interface language.
class FrenchRows : public IDialogTranslator
{
  public:
    // The translator is shared by all dialogs, so one object at a time may be registered. Declared
    // before the dialogs of a test, it is destroyed after them.
    FrenchRows() { DialogText::SetTranslator(this); }
    ~FrenchRows() override { DialogText::SetTranslator(nullptr); }
    CString Find(int, const CString& key) override
    {
        static const std::map<std::u16string, std::u16string> rows = {
            {u"Select Frame", u"Choisir l'image"},
            {u"Cancel", u"Annuler"},
            {u"Zoom", u"Agrandir"},
            {u"Insert Password", u"Saisir le mot de passe"}};
        const auto it = rows.find(key.str());
        // A text without a row comes back as it is, which is why "OK" and "1:1" stay unchanged.
        return it == rows.end() ? key : CString(it->second);
    }
    int CurrentLocale() override { return locale; }
    int locale = 1;
};

class ComboDialog : public MCDialogEx
{
  public:
    ComboDialog() : MCDialogEx(4441, nullptr, true) {}
    CComboBox combo;
    // The order matters: the first call runs the data exchange that binds combo to its control,
    // then the items go in, and the last call translates a list that is already filled.
    BOOL OnInitDialog() override
    {
        // Items the dialog puts in before the base translates it.
        CDialogEx::OnInitDialog();
        for (const char16_t* item : {u"Fit", u"1:1", u"Zoom", u"2:1"})
            combo.AddString(item);
        combo.SetCurSel(2);
        return MCDialogEx::OnInitDialog();
    }

  protected:
    // Binds combo to control 3066; without it AddString would have no window to work on.
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, 3066, combo); }
};
} // namespace

TEST(TranslateWindow, CaptionBandButtonsAndOnlyTranslatedComboItems)
{
    CWinTestDriver driver;
    FrenchRows french;
    ComboDialog dlg;
    ASSERT_TRUE(dlg.Create(4441));
    EXPECT_EQ(dlg.GetWindowText(), u"Choisir l'image");
    CString band;
    dlg.GetTitle(band);
    EXPECT_EQ(band, u"Choisir l'image");
    EXPECT_EQ(dlg.GetDlgItem(IDCANCEL)->GetWindowText(), u"Annuler");
    EXPECT_EQ(dlg.GetDlgItem(IDOK)->GetWindowText(), u"OK");
    std::vector<CString> items;
    for (int i = 0; i < dlg.combo.GetCount(); ++i)
    {
        CString t;
        dlg.combo.GetLBText(i, t);
        items.push_back(t);
    }
    // The translated item keeps its place: "Zoom" at index 2 becomes "Agrandir" and the others are
    // untouched.
    EXPECT_EQ(items, (std::vector<CString>{u"Fit", u"1:1", u"Agrandir", u"2:1"}));
}

TEST(TranslateWindow, RightToLeftLocalesTurnBoundEditsAndStaticsOnly)
{
    CWinTestDriver driver;
    FrenchRows rows;
    rows.locale = 10;
    // 10 and 11 read right to left, 1 does not. Coming last, 1 also shows that nothing of the
    // earlier direction stays behind.
    for (int locale : {10, 11, 1})
    {
        // Set before Create, because the direction is applied while the dialog is set up.
        rows.locale = locale;
        MCDlgInsertPassword dlg;
        ASSERT_TRUE(dlg.Create(168));
        const bool rtl = locale == 10 || locale == 11;
        // 4503 and 4501 are bound to static objects; the password box and the buttons are not bound.
        EXPECT_EQ((dlg.GetDlgItem(4503)->GetExStyle() & WS_EX_RTLREADING) != 0, rtl) << locale;
        EXPECT_EQ((dlg.GetDlgItem(4501)->GetExStyle() & WS_EX_RTLREADING) != 0, rtl) << locale;
        // Both controls stay without the style in every locale, also in the two that turn the
        // bound ones.
        EXPECT_EQ(dlg.GetDlgItem(4502)->GetExStyle() & WS_EX_RTLREADING, 0u) << locale;
        EXPECT_EQ(dlg.GetDlgItem(IDOK)->GetExStyle() & WS_EX_RTLREADING, 0u) << locale;
        // The style has to reach the Qt widget as well, since its layout direction is what is seen
        // on the screen.
        EXPECT_EQ(dlg.GetDlgItem(4503)->GetWidget()->layoutDirection(),
                  rtl ? Qt::RightToLeft : Qt::LeftToRight);
        CString band;
        dlg.GetTitle(band);
        // The lookup ignores the language number it is given, so the title is French in all three
        // rounds.
        EXPECT_EQ(band, u"Saisir le mot de passe");
    }
}
