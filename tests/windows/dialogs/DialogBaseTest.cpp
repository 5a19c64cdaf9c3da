/*
 * Runs band dialogs from one template under a test driver and compares their geometry, titles and
 * message handling with a dialog that has no band. A posted command serves as a probe: its counter
 * shows whether a title change dispatched queued messages. The remaining tests check list columns
 * scaled to the desktop, the documents folder, and the control ids that the dialog templates
 * carry.
 */
#include "CComboBox.h"
#include "CEdit.h"
#include "CMessagePump.h"
#include "CStatic.h"
#include "CWinApp.h"
#include "CWinTestDriver.h"
#include "GuiTestSupport.h"
#include "MCDialogEx.h"
#include "MCListColor.h"
#include "RcResource.h"

#include <QComboBox>
#include <QFileInfo>
#include "CDialogBuilder.h"
#include "QtConvert.h"
#include <QLabel>
#include <set>

namespace
{
// A band dialog on the frame-choice template, counting the commands that reach it.
class BandDialog : public MCDialogEx
{
  public:
    explicit BandDialog(bool title = true) : MCDialogEx(4441, nullptr, title) {}
    int commands = 0;

  protected:
    BOOL OnCommand(WPARAM w, LPARAM l) override
    {
        // Only 777 is counted and reported as handled; all other commands go on to the base class,
        // so its own handling stays in place.
        if (LOWORD(w) == 777)
        {
            ++commands;
            return TRUE;
        }
        return MCDialogEx::OnCommand(w, l);
    }
};

QRect Geometry(CWnd& dlg, int id)
{
    return dlg.GetDlgItem(id)->GetWidget()->geometry();
}
} // namespace

TEST(MCDialogEx, BandGrowsTheDialogByTextHeightPlus17AndMovesEveryControl)
{
    CWinTestDriver driver;
    // Text height is fixed at 15, which the sums below rely on; with a real font they would vary
    // by machine.
    MeasurerScope fixed(6, 15);
    BandDialog plain(false);
    ASSERT_TRUE(plain.Create(4441));
    BandDialog band;
    ASSERT_TRUE(band.Create(4441));
    EXPECT_EQ(band.m_nTitleHeight, 15 + 8);
    CRect before, after;
    plain.GetWindowRect(&before);
    band.GetWindowRect(&after);
    // 32 in all: the band starts at 9 and is 15 + 8 = 23 tall, so it ends at 32, which is also how
    // far each control moves down.
    EXPECT_EQ(after.Height(), before.Height() + 15 + 17);
    EXPECT_EQ(after.Width(), before.Width());
    for (int id : {3066, 1, 2})
    {
        const QRect a = Geometry(plain, id), b = Geometry(band, id);
        EXPECT_EQ(b.topLeft(), a.topLeft() + QPoint(0, 32)) << id;
        EXPECT_EQ(b.size(), a.size()) << id;
    }
    // The band itself sits above the controls, 11 in from each side.
    ASSERT_NE(band.m_btnTitle.GetSafeHwnd(), nullptr);
    EXPECT_EQ(band.m_btnTitle.GetWidget()->geometry(), QRect(11, 9, after.Width() - 22, 23));
    EXPECT_FALSE(band.m_btnTitle.IsWindowEnabled());
    // The band's text is not the button's window text; it has to be read through GetTitle.
    EXPECT_EQ(band.m_btnTitle.GetWindowText(), u"");
    // Caption and band: the template's caption, so that window lists tell dialogs apart.
    EXPECT_EQ(band.GetWindowText(), u"Select Frame");
    CString title;
    band.GetTitle(title);
    EXPECT_EQ(title, u"Select Frame");
    EXPECT_EQ(plain.GetWindowText(), u"Select Frame");
}

TEST(MCDialogEx, SetTitlePaintsAtOnceOnlyWhenTheTextChanges)
{
    CWinTestDriver driver;
    BandDialog band;
    ASSERT_TRUE(band.Create(4441));
    CString title;
    band.GetTitle(title);
    // The message stays queued until something pumps, so the counter tells whether SetTitle did.
    band.PostMessage(WM_COMMAND, 777);
    band.SetTitle(title); // same text: nothing pumped
    EXPECT_EQ(band.commands, 0);
    // A changed title dispatches waiting messages before SetTitle returns, so handlers can run
    // inside this call.
    band.SetTitle(u"Reading DICOMDIR");
    EXPECT_EQ(band.commands, 1);
    band.GetTitle(title);
    EXPECT_EQ(title, u"Reading DICOMDIR");

    BandDialog plain(false);
    ASSERT_TRUE(plain.Create(4441));
    plain.PostMessage(WM_COMMAND, 777);
    plain.SetTitle(u"Caption");
    // Without a band the new caption is set and nothing is pumped; the command waits for the
    // explicit Pump below.
    EXPECT_EQ(plain.commands, 0);
    EXPECT_EQ(plain.GetWindowText(), u"Caption");
    CMessagePump::Pump();
    EXPECT_EQ(plain.commands, 1);
}

TEST(InitListColumns, ReplacesColumnsScaledToTheDesktop)
{
    CWinTestDriver driver;
    driver.desktop = CRect(0, 0, 1280, 1024);
    BandDialog dlg;
    ASSERT_TRUE(dlg.Create(4441));
    MCListColor list;
    // A list made in code: the builder's report list class.
    QWidget* w = CDialogBuilder::CreateControl("SysListView32", WS_CHILD | WS_VISIBLE, 0, CString(), 500,
                                               dlg.GetWidget());
    ASSERT_TRUE(list.SubclassWindow(w));
    InitListColumns(&list, {{u"Old", 10}, {u"Older", 10}, {u"Oldest", 10}});
    // Two columns after three: a count of 2 rules out both appending (5) and leftovers (3). At
    // this desktop width 120 becomes 80, two thirds.
    InitListColumns(&list, {{u"Tag", 120}, {u"Value", 301}});
    EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 2);
    EXPECT_EQ(list.GetColumnHeading(0), u"Tag");
    EXPECT_EQ(list.GetColumnWidth(0), 80);
    EXPECT_EQ(list.GetColumnWidth(1), 200); // 200.67 truncated
    // The mask lets other style bits vary, while the extended style must match exactly.
    EXPECT_EQ(list.GetStyle() & 0x8009u, 0x8009u);
    EXPECT_EQ(list.GetExtendedStyle(), 0x21u);
    InitListColumns(&list, {});
    EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 0);
    MCListColor unbound;
    InitListColumns(&unbound, {{u"Tag", 120}}); // no window: nothing happens
}

TEST(GetDocumentsFolder, EndsWithASlashAndExists)
{
    const CString folder = GetDocumentsFolder();
    // Must stop the test when empty, since the next line indexes the last character.
    ASSERT_FALSE(folder.IsEmpty());
    EXPECT_EQ(folder[folder.GetLength() - 1], u'/');
    EXPECT_TRUE(QFileInfo::exists(ToQString(folder)));
}

TEST(Templates, CarryTheControlIdsTheirDialogsBindTo)
{
    const std::map<int, std::set<int>> expected = {
        {1006, {2004}},
        {1005, {2004, 5600}},
        {118, {2, 3113, 2402}},
        {168, {4503, 4501, 4502, 1, 2}},
        {4448, {3112, 1, 2400, 2, 2401}},
        {4441, {3066, 1, 2}},
        {4466, {2779, 1, 3361}},
    };
    for (const auto& [id, ids] : expected)
    {
        const RcDialog* rc = FindDialogResource(id);
        ASSERT_NE(rc, nullptr) << id;
        std::set<int> found;
        for (const RcControl& c : rc->Controls())
            if (c.id != -1) found.insert(c.id);
        // Comparing whole sets catches extra ids as well as missing ones. Controls with id -1 were
        // left out above, and an id used twice counts once.
        EXPECT_EQ(found, ids) << id;
    }
    EXPECT_EQ(FindDialogResource(168)->cx, 190);
    EXPECT_EQ(FindDialogResource(168)->cy, 96);
    EXPECT_EQ(std::u16string(FindDialogResource(4466)->caption), u"File Information");
    ASSERT_NE(FindMenuResource(116), nullptr);
}
