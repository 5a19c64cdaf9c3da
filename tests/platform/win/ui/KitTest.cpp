/*
 * Checks the kit's Windows-style classes, which run on Qt widgets, through the calls a program
 * would make: the profile, startup, dialogs, timers, message pumps, menus, key state and the font
 * dialog. Tests that show something modal first create a CWinTestDriver and give it their answer;
 * the blocking call then takes that answer, and the driver's record of the request is compared
 * afterwards. Scope objects redirect state that outlives a test, such as the profile folder or the
 * text measurer, and put it back when they go. An answer therefore has to be set before the call
 * that blocks.
 */
#include "CDialog.h"
#include "CDialogBuilder.h"
#include "CFontDialog.h"
#include "CMenu.h"
#include "CMessagePump.h"
#include "CWinApp.h"
#include "CWinTestDriver.h"
#include "GuiTestSupport.h"
#include "RcResource.h"
#include "WinInput.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <clocale>
#include <cstdio>

TEST(Profile, ReadsDefaultsDeletesOnNullAndWritesAtOnce)
{
    // Has to precede the first profile call: it points the profile at an empty temporary folder,
    // so the defaults below really are defaults and nothing reaches the user's own settings.
    ProfileScope scope;
    CWinApp* app = AfxGetApp();
    EXPECT_EQ(app->GetProfileInt(u"Settings", u"Missing", 42), 42u);
    EXPECT_EQ(app->GetProfileString(u"Settings", u"Missing", u"C:\\"), u"C:\\");
    EXPECT_TRUE(app->WriteProfileInt(u"Custom Colors", u"3", 255));
    EXPECT_TRUE(app->WriteProfileString(u"Settings", u"Open File Path", u"/data/disc/"));
    EXPECT_TRUE(app->WriteProfileString(u"Settings", u"Gone", u"x"));
    EXPECT_TRUE(app->WriteProfileString(u"Settings", u"Gone", nullptr));
    // Slashes in names stay part of the name: no sub-sections appear.
    EXPECT_TRUE(app->WriteProfileString(u"A/B", u"C\\D", u"slash"));
    // Written already, before any flush: another process reads it.
    ASSERT_TRUE(QFile::exists(scope.IniPath()));
    const std::string json = ReadIniWithPython(scope.IniPath());
    // Integers are stored as text, so 255 comes back as the string "255".
    EXPECT_NE(json.find(R"("Custom Colors": {"3": "255"})"), std::string::npos) << json;
    EXPECT_NE(json.find(R"("Open File Path": "/data/disc/")"), std::string::npos) << json;
    EXPECT_EQ(json.find("Gone"), std::string::npos) << json;
    // The closing quote matters: a name split at its slash would leave a section "A", while the
    // intact "A/B" does not match this search.
    EXPECT_EQ(json.find(R"("A")"), std::string::npos) << json;
    EXPECT_EQ(app->GetProfileString(u"A/B", u"C\\D"), u"slash");
    EXPECT_EQ(app->GetProfileInt(u"Custom Colors", u"3", 0), 255u);
    // A value that is not a number reads as the default.
    app->WriteProfileString(u"Settings", u"Broken", u"abc");
    EXPECT_EQ(app->GetProfileInt(u"Settings", u"Broken", 7), 7u);
    // A null entry deletes the whole section.
    app->WriteProfileString(u"Settings", nullptr, nullptr);
    EXPECT_EQ(app->GetProfileString(u"Settings", u"Open File Path", u"none"), u"none");
}

TEST(Startup, NumbersKeepTheirDecimalPoint)
{
    // French writes 1.5 with a comma. The locale is set before the startup call so that the check
    // shows the call bringing the point back.
    std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    InitWinApplication();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", 1.5);
    EXPECT_STREQ(buf, "1.50");
}

TEST(DialogBuilder, PlacesControlsInDialogUnitsInTemplateOrder)
{
    // Must be in place before Build, which turns dialog units into pixels with the measured
    // character size.
    MeasurerScope fixed(6, 13); // base units 6 x 13, as the usual dialog font
    const RcDialog* rc = FindDialogResource(4441);
    ASSERT_NE(rc, nullptr);
    std::unique_ptr<QWidget> w(CDialogBuilder::Build(*rc, nullptr));
    // 158 * 6 / 4 = 237 exactly; 79 * 13 / 8 = 128.375, which rounds to 128.
    EXPECT_EQ(w->size(), QSize(237, 128)); // 158 x 79 units
    QStringList order;
    // Qt lists children in the order they were added, so the names, which are the control ids as
    // text, show the template's order.
    for (QObject* o : w->children())
        if (auto* c = qobject_cast<QWidget*>(o)) order << c->objectName();
    EXPECT_EQ(order, (QStringList{"-1", "3066", "1", "2"}));
    auto* combo = w->findChild<QComboBox*>("3066");
    ASSERT_NE(combo, nullptr);
    // 73.5 and 35.75 round to 74 and 36; cutting the fractions off would give 73 and 35.
    EXPECT_EQ(combo->pos(), QPoint(74, 36)); // 49 * 6 / 4, 22 * 13 / 8, rounded
    auto* ok = w->findChild<QPushButton*>("1");
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(ok->geometry(), QRect(11, 94, 105, 23));
}

// A text that does not fit widens its control and the like controls stacked with it (one
// column keeps one width); a like control at the same x further down, in another row of
// the window, keeps its width, and what stands right of the column moves along.
TEST(DialogBuilder, FittingWidensTheStackedColumnButNotLikeControlsFarBelow)
{
    QWidget window;
    window.resize(300, 300);
    auto button = [&](int id, const QString& text, int y)
    {
        // The window is the parent and deletes the buttons, so they need no clean-up here.
        auto* b = new QPushButton(text, &window);
        b->setProperty("qm_id", id);
        b->setGeometry(10, y, 60, 20);
        return b;
    };
    QPushButton* longText = button(1, QStringLiteral("A much longer translated text"), 10);
    QPushButton* stacked = button(2, QStringLiteral("Add"), 34);
    QPushButton* farBelow = button(3, QStringLiteral("OK"), 250);
    QPushButton* beside = button(4, QStringLiteral("X"), 34);
    // The helper puts every button at x 10; this one moves to the right of the column, whose right
    // edge is at 70.
    beside->move(80, 34);
    // Without this the test would prove little: a text that fits in 60 pixels gives no reason to
    // widen anything.
    ASSERT_GT(CDialogBuilder::TextWidthNeeded(longText), 60);
    EXPECT_TRUE(CDialogBuilder::FitTexts(&window));
    EXPECT_EQ(longText->width(), CDialogBuilder::TextWidthNeeded(longText));
    EXPECT_EQ(stacked->width(), longText->width());
    EXPECT_EQ(farBelow->width(), 60);
    // The shift equals the column's growth, so the gap of 10 stays. If the text needed 170 pixels,
    // the column would grow by 110 and this button would move from 80 to 190.
    EXPECT_EQ(beside->x(), 80 + longText->width() - 60);
}

namespace
{
class NumberDialog : public CDialog
{
  public:
    NumberDialog() : CDialog(4441) {}
    int value = 0;
    CString text;

  protected:
    // One call serves both directions: it fills the control from value when the dialog opens and
    // reads it back on OK.
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, 3066, value); }
};
} // namespace

TEST(Dialog, ModalLoopEndsWithTheCommandAndDataExchangePromptsThroughTheMessageBoxes)
{
    CWinTestDriver driver;
    NumberDialog dlg;
    dlg.value = 5;
    // Queued before DoModal because the lambda runs inside the modal loop, while DoModal is still
    // blocking.
    driver.AnswerModal(
        [](CDialog& d)
        {
            auto* combo = qobject_cast<QComboBox*>(d.GetDlgItem(3066)->GetWidget());
            // A combo box has no edit field until it is editable, and setEditText would then do
            // nothing.
            combo->setEditable(true);
            combo->setEditText("12x");
            d.SendMessage(WM_COMMAND, IDOK); // does not read: prompt, stay open
            EXPECT_TRUE(d.IsModal());
            combo->setEditText("12");
            d.SendMessage(WM_COMMAND, IDOK);
        });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.value, 12);
    // Two OKs but one message: "12x" prompted, "12" was read silently and ended the loop.
    ASSERT_EQ(driver.messages.size(), 1u);
    EXPECT_EQ(driver.messages[0].text, u"Please enter an integer.");
    EXPECT_EQ(driver.messages[0].caption, g_strAppTitle);
    EXPECT_EQ(driver.unansweredModals, 0);

    // Esc is Cancel; an unknown template ends at once with -1.
    driver.AnswerModal([](CDialog& d) { CWinTestDriver::PressKey(d.GetWidget(), Qt::Key_Escape); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    CDialog missing(9999);
    EXPECT_EQ(missing.DoModal(), -1);
}

TEST(Timers, RunByHandUnderTheDriver)
{
    CWinTestDriver driver;
    struct Ticker : CDialog
    {
        Ticker() : CDialog(1006) {}
        std::vector<UINT_PTR> ticks;
        void OnTimer(UINT_PTR id) override { ticks.push_back(id); }
    } dlg;
    ASSERT_TRUE(dlg.Create(1006));
    // FireTimer reports whether the window has that timer set, so it fails before SetTimer and
    // again after KillTimer.
    EXPECT_FALSE(CWnd::FireTimer(dlg, 1));
    dlg.SetTimer(1, 100);
    EXPECT_TRUE(CWnd::FireTimer(dlg, 1));
    dlg.KillTimer(1);
    EXPECT_FALSE(CWnd::FireTimer(dlg, 1));
    // A single tick shows that the refused calls never reached OnTimer.
    EXPECT_EQ(dlg.ticks, std::vector<UINT_PTR>{1});
}

TEST(Pumps, QuitStaysForTheCinePumpAndEveryPumpDeliversPostedMessages)
{
    struct Sink : CDialog
    {
        Sink() : CDialog(1006) {}
        int commands = 0;
        BOOL OnCommand(WPARAM, LPARAM) override
        {
            ++commands;
            return TRUE;
        }
    } sink;
    ASSERT_TRUE(sink.Create(1006));
    sink.PostMessage(WM_COMMAND, 5);
    // False means no quit is waiting; the posted command has still been delivered by the time the
    // call returns.
    EXPECT_FALSE(CMessagePump::PumpUntilQuit());
    EXPECT_EQ(sink.commands, 1);
    PostQuitMessage(3);
    EXPECT_TRUE(CMessagePump::PumpUntilQuit());
    // Asked twice on purpose: seeing the quit request does not use it up.
    EXPECT_TRUE(CMessagePump::PumpUntilQuit());
    // The other pump does not lose the request either.
    CMessagePump::Pump();
    EXPECT_TRUE(CMessagePump::QuitPending());
    // Taking the request returns the exit code given to PostQuitMessage and clears it, so the next
    // pump returns false again.
    EXPECT_EQ(CMessagePump::TakeQuit(), 3);
    EXPECT_FALSE(CMessagePump::PumpUntilQuit());
}

TEST(Menu, LoadsTemplatesAndTracksThroughTheHook)
{
    CWinTestDriver driver;
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(116));
    ASSERT_EQ(menu.GetMenuItemCount(), 1);
    CMenu* popup = menu.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetMenuItemID(0), 40006u);
    CString text;
    popup->GetMenuString(40006, text, MF_BYCOMMAND);
    EXPECT_EQ(text, u"&Copy");
    // Stands in for the user's choice; TPM_RETURNCMD makes TrackPopupMenu return the chosen
    // command id instead of sending it.
    driver.menuAnswer = 40006;
    EXPECT_EQ(popup->TrackPopupMenu(TPM_RETURNCMD, 10, 20, nullptr), 40006);
    ASSERT_EQ(driver.menus.size(), 1u);
    EXPECT_EQ(driver.menus[0].items, std::vector<CString>{CString(u"&Copy")});
    EXPECT_EQ(driver.menus[0].at, CPoint(10, 20));
    EXPECT_FALSE(menu.LoadMenu(9999));
}

TEST(Input, KeyStateFromTheHookThenTheKeyBeingHandledThenTheLastEvent)
{
    // The high bit of the key state means "down"; the low bit is the toggle state and is masked
    // out.
    const auto held = [](int vk) { return (GetKeyState(vk) & 0x8000) != 0; };
    EXPECT_FALSE(held(VK_CONTROL));
    {
        const KeyEventModifiersScope outer(Qt::ControlModifier);
        EXPECT_TRUE(held(VK_CONTROL));
        EXPECT_FALSE(held(VK_SHIFT));
        {
            // A key handled inside another one's handler, then the outer key's state again.
            const KeyEventModifiersScope inner(Qt::ShiftModifier | Qt::AltModifier);
            EXPECT_TRUE(held(VK_SHIFT));
            EXPECT_TRUE(held(VK_MENU));
            EXPECT_FALSE(held(VK_CONTROL));
        }
        EXPECT_TRUE(held(VK_CONTROL));
        // The hook wins over the scope: Ctrl is still down in outer, yet only Shift reads as held.
        SetKeyStateHook([](int vk) { return vk == VK_SHIFT; });
        EXPECT_TRUE(held(VK_SHIFT));
        EXPECT_FALSE(held(VK_CONTROL));
        // The hook outlives this block, so it has to be cleared, or it would go on answering for
        // later checks and tests.
        SetKeyStateHook(nullptr);
    }
    EXPECT_FALSE(held(VK_CONTROL));
}

TEST(FontDialog, StartsFromTheLogFontAndFillsItOnOkOnly)
{
    CWinTestDriver driver;
    driver.pixelsPerInch = 120;
    LOGFONT lf{};
    lf.lfHeight = -20; // 12 points at 120 pixels per inch
    lf.lfWeight = 400;
    lf.lfUnderline = 1;
    std::u16string face = u"Verdana";
    // Copies the seven letters without a terminator; the zeroed LOGFONT supplies it.
    std::copy(face.begin(), face.end(), lf.lfFaceName);

    // Cancel leaves the caller's font alone.
    CFontDialog cancelled(&lf, CF_SCREENFONTS);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    ASSERT_EQ(driver.fontRequests.size(), 1u);
    // The dialog adds CF_INITTOLOGFONTSTRUCT itself, since it was given a font to start from.
    EXPECT_EQ(driver.fontRequests[0].flags, DWORD(CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT));
    EXPECT_EQ(driver.fontRequests[0].pixelsPerInch, 120);
    EXPECT_EQ(CString(driver.fontRequests[0].font.lfFaceName), u"Verdana");

    driver.fontAnswer = [](LOGFONT& f, DWORD)
    {
        f.lfHeight = -30;
        f.lfWeight = 700;
        // A face name that fills the whole field is cut inside it.
        std::fill(std::begin(f.lfFaceName), std::end(f.lfFaceName), u'A');
        return IDOK;
    };
    CFontDialog dlg(&lf, CF_SCREENFONTS);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    LOGFONT chosen{};
    dlg.GetCurrentFont(&chosen);
    EXPECT_EQ(chosen.lfHeight, -30);
    // 30 pixels * 72 / 120 per inch = 18 points.
    EXPECT_EQ(dlg.GetSize(), 180); // 18 points, in tenths
    EXPECT_TRUE(dlg.IsBold());
    // The answer left the underline untouched, so it still comes from the initial font.
    EXPECT_TRUE(dlg.IsUnderline());
    // The last place in the field is kept for the terminating zero.
    EXPECT_EQ(dlg.GetFaceName().GetLength(), LF_FACESIZE - 1);
    EXPECT_EQ(lf.lfHeight, -20); // the initial font was copied

    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&chosen));
    EXPECT_EQ(font.Spec().height, -30);
    EXPECT_EQ(font.Spec().weight, 700);
    EXPECT_TRUE(font.Spec().underline);
}
