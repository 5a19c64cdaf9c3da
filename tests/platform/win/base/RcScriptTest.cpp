/*
 * Parses small resource scripts from memory and checks the dialogs and menus that come out, then
 * checks that scripts outside the accepted subset fail with an error naming a line. The accepted
 * script packs many statement forms into one text, so the checks below it depend on the order of
 * its controls and menu items.
 */
#include "RcScript.h"
#include "WinTypes.h"

#include <gtest/gtest.h>

TEST(RcScript, ReadsDialogsAndMenus)
{
    RcScript rc;
    // In a raw string the backslashes reach the parser unchanged, so it is the parser that has to
    // resolve \n, \t and the doubled quotes.
    ASSERT_TRUE(rc.Parse(R"(// comment
42 DIALOGEX 0, 0, 100, 50
STYLE DS_SETFONT | WS_POPUP | WS_CAPTION
EXSTYLE WS_EX_TOOLWINDOW
CAPTION "Say ""hi""\n"
FONT 8, "MS Shell Dlg", 400, 0, 0x1
BEGIN
    DEFPUSHBUTTON   "OK", 1, 7, 30, 50, 14
    EDITTEXT        1000, 7, 7, 80, 12, ES_PASSWORD | NOT WS_BORDER
    CONTROL         "", 1001, "msctls_progress32", PBS_SMOOTH, 1, 2, 3, 4, WS_EX_CLIENTEDGE
    ICON            "7", -1, 10, 13
    LTEXT           "Café", 1002, 1, 1, 10, 10
END
116 MENU
BEGIN
    POPUP "Edit"
    BEGIN
        MENUITEM "&Copy\tCtrl+C", 40006
        MENUITEM SEPARATOR
        MENUITEM "Gone", 40008, GRAYED
    END
END
)")) << rc.Error();
    ASSERT_EQ(rc.dialogs.size(), 1u);
    const auto& d = rc.dialogs[0];
    EXPECT_EQ(d.id, 42);
    EXPECT_EQ(d.cx, 100);
    EXPECT_EQ(d.caption, u"Say \"hi\"\n");
    EXPECT_EQ(d.exStyle, WS_EX_TOOLWINDOW);
    EXPECT_EQ(d.style, DS_SETFONT | WS_POPUP | WS_CAPTION);
    ASSERT_EQ(d.controls.size(), 5u);
    // The script gives this button no style: the child, visible and tab stop bits come from the
    // statement kind.
    EXPECT_EQ(d.controls[0].style, WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP);
    EXPECT_EQ(d.controls[1].windowClass, "Edit");
    // NOT takes away the border that EDITTEXT brings by default, while the other default bits stay
    // beside ES_PASSWORD.
    EXPECT_EQ(d.controls[1].style, WS_CHILD | WS_VISIBLE | ES_PASSWORD | WS_TABSTOP);
    EXPECT_EQ(d.controls[2].windowClass, "msctls_progress32");
    EXPECT_EQ(d.controls[2].exStyle, WS_EX_CLIENTEDGE);
    // ICON is given with a position only, so width and height may be left out here, and -1 is
    // accepted as an id.
    EXPECT_EQ(d.controls[3].id, -1);
    EXPECT_EQ(d.controls[4].text, u"Caf\u00e9");
    ASSERT_EQ(rc.menus.size(), 1u);
    const auto& popup = rc.menus[0].items.at(0);
    EXPECT_EQ(popup.text, u"Edit");
    ASSERT_EQ(popup.children.size(), 3u);
    EXPECT_EQ(popup.children[0].text, u"&Copy\tCtrl+C");
    EXPECT_EQ(popup.children[0].id, 40006);
    // A separator is an ordinary child marked by its flag, so it takes up an index and the greyed
    // item comes third.
    EXPECT_EQ(popup.children[1].flags, 0x800u);
    EXPECT_EQ(popup.children[2].flags, 0x1u);
}

TEST(RcScript, RefusesWhatLeavesTheSubset)
{
    const char* bad[] = {
        "1 DIALOG 0,0,1,1\nBEGIN\nEND\n",                                   // plain DIALOG
        "1 DIALOGEX 0,0,1,1\nBEGIN\nPUSHBUTTON \"a\",IDOK,0,0,1,1\nEND\n",  // symbolic id
        "1 DIALOGEX 0,0,1,1\nSTYLE WS_MADEUP\nBEGIN\nEND\n",                // unknown style
        "1 DIALOGEX 0,0,1,1\nBEGIN\nLTEXT \"open,1,0,0,1,1\nEND\n",         // unterminated text
        "1 DIALOGEX 0,0,1,1\nBEGIN\nLTEXT \"a\",1,0,0,1\nEND\n",            // missing height
        "1 DIALOGEX 0,0,1,1\nBEGIN\nLTEXT \"a\",1,0,0,1,1\n",               // no END
        "1 DIALOGEX 0,0,1,1\nBEGIN\nEND\n1 DIALOGEX 0,0,1,1\nBEGIN\nEND\n", // id twice
        "2 MENU\nBEGIN\nPOPUP \"x\"\nMENUITEM \"a\",1\nEND\nEND\n",         // POPUP without BEGIN
        "1 DIALOGEX 0,0,1,1\nBEGIN\nLTEXT \"a\\q\",1,0,0,1,1\nEND\n",       // unknown escape
    };
    for (const char* text : bad)
    {
        // A new parser for each text, so that ids or errors of one case cannot decide the next.
        RcScript rc;
        EXPECT_FALSE(rc.Parse(text)) << text;
        EXPECT_NE(rc.Error().find("line"), std::string::npos) << rc.Error();
    }
}
