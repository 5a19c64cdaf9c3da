// The dictionary browser driven offscreen: the preselected element, the group filter, the description
// search in both directions with its "not found!", and what OK hands back.
#include "CDicomDictionary.h"
#include "CWinTestDriver.h"
#include "GuiTestSupport.h"
#include "MCDlgTagDictionary.h"

#include <QApplication>
#include <QCheckBox>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
// The command goes straight to the dialog and not through the button, so it arrives even when the
// button is disabled. The OK without a selected row relies on this.
void Press(CDialog& d, int id)
{
    d.SendMessage(WM_COMMAND, MAKELONG(static_cast<WORD>(id), BN_CLICKED));
}

bool Enabled(CDialog& d, int id)
{
    return d.GetDlgItem(id)->IsWindowEnabled() != FALSE;
}

// True only when both controls are visible. isVisibleTo asks about visibility relative to the
// dialog, so the answer does not depend on the dialog itself being on screen.
bool NotFoundShown(CDialog& d)
{
    return d.GetDlgItem(3096)->GetWidget()->isVisibleTo(d.GetWidget()) &&
           d.GetDlgItem(3095)->GetWidget()->isVisibleTo(d.GetWidget());
}

// Gives the first selected row, or -1 for none. The row equals an index into the built-in table
// only while no group filter is on.
int Selected(MCDlgTagDictionary& d)
{
    return d.m_list.GetNextItem(-1, LVNI_SELECTED);
}

// Rows of the built-in table whose description holds the word in any case, in table order.
std::vector<int> RowsWith(const std::string& upper)
{
    // The argument must already be in capitals, since only the descriptions are converted:
    // "PATIENT" finds "Patient's Name", but "patient" would find nothing.
    std::vector<int> rows;
    for (unsigned long i = 0; i < g_clDicomDictionary.GetDictionaryDataCount(); ++i)
    {
        std::string d = g_clDicomDictionary.GetDictionaryData(i)->m_szDescription;
        // The cast to unsigned char is needed because toupper has undefined behaviour for negative
        // values, which a plain char can hold.
        for (char& c : d)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        if (d.find(upper) != std::string::npos) rows.push_back(int(i));
    }
    return rows;
}

// Goes through typed keys and not a direct text change, so the box reacts as it does for a user
// and the find buttons follow.
void Search(CDialog& d, const QString& text)
{
    QWidget* box = d.GetDlgItem(2715)->GetWidget();
    CWinTestDriver::TypeText(box, text);
}
} // namespace

TEST(MCDlgTagDictionary, PreselectedRowsIsSelectedShownAndReturnedOnOk)
{
    CWinTestDriver driver;
    MCDlgTagDictionary dlg;
    dlg.m_nGroup = 0x0028;
    dlg.m_nElement = 0x0010;
    // Runs while the dialog is open. A failing ASSERT leaves only this lambda, before the Press at
    // its end that closes the dialog.
    auto check = [&](MCDlgTagDictionary& e)
    {
        e.GetWidget()->show();
        // Pending layout and scroll events have to run first, or the row's rectangle read further
        // down could be out of date.
        QCoreApplication::processEvents();
        ASSERT_EQ(e.m_list.GetItemCount(), int(g_clDicomDictionary.GetDictionaryDataCount()));
        EXPECT_GT(e.m_list.GetItemCount(), 3000);
        const int row = Selected(e);
        ASSERT_GE(row, 0);
        EXPECT_EQ(e.m_list.GetItemText(row, 0), u"0028");
        EXPECT_EQ(e.m_list.GetItemText(row, 1), u"0010");
        EXPECT_EQ(e.m_list.GetItemText(row, 2), u"Rows");
        EXPECT_EQ(e.m_list.GetItemText(row, 3), u"US");
        EXPECT_EQ(e.m_list.GetColumnHeading(2), u"Tag Description");
        auto* tree = qobject_cast<QTreeWidget*>(e.m_list.GetWidget());
        // The selected row must also be scrolled into view: its rectangle, in viewport
        // coordinates, has to overlap the visible area.
        EXPECT_TRUE(tree->viewport()->rect().intersects(tree->visualItemRect(tree->topLevelItem(row))));
        EXPECT_TRUE(Enabled(e, IDOK));
        // The search box is still empty, so there is nothing to find and the button is off.
        EXPECT_FALSE(Enabled(e, 3365));
        EXPECT_FALSE(NotFoundShown(e));
        Press(e, IDOK);
    };
    EXPECT_EQ(ShowModal(driver, dlg, check), IDOK);
    EXPECT_EQ(dlg.m_nGroup, 0x0028);
    EXPECT_EQ(dlg.m_nElement, 0x0010);
}

TEST(MCDlgTagDictionary, SearchFindsDescriptionsInAnyCaseThenSaysNotFound)
{
    CWinTestDriver driver;
    const std::vector<int> matches = RowsWith("PATIENT");
    // Three matches are needed so that the first, the second and the last are different rows in
    // the steps below.
    ASSERT_GE(matches.size(), 3u);
    MCDlgTagDictionary dlg;
    auto check = [&](MCDlgTagDictionary& e)
    {
        e.GetWidget()->show();
        QApplication::setActiveWindow(e.GetWidget());
        EXPECT_EQ(Selected(e), -1);
        EXPECT_FALSE(Enabled(e, IDOK));
        // OK without a row keeps the dialog open.
        Press(e, IDOK);
        EXPECT_TRUE(e.IsModal());

        Search(e, "patient");
        EXPECT_TRUE(Enabled(e, 3365));
        EXPECT_TRUE(Enabled(e, 3366));
        // Find Previous without a selected row: "not found!" at once.
        Press(e, 3366);
        EXPECT_TRUE(NotFoundShown(e));
        EXPECT_EQ(Selected(e), -1);
        // With no row selected, Find Next starts at the top of the list, so it lands on the first
        // match and takes the message away.
        Press(e, 3365);
        EXPECT_FALSE(NotFoundShown(e));
        EXPECT_EQ(Selected(e), matches[0]);
        EXPECT_TRUE(Enabled(e, IDOK));
        Press(e, 3365);
        EXPECT_EQ(Selected(e), matches[1]);
        // The search starts beside the selected row and leaves that row out: from the second
        // match, Find Previous reaches the first.
        Press(e, 3366);
        EXPECT_EQ(Selected(e), matches[0]);
        // From the last match on, Find Next finds nothing and keeps the selection; no wrap.
        e.m_list.SetItemState(-1, 0, LVIS_SELECTED);
        // Index -1 in the call above addresses all rows and clears the selection, so the last
        // match is now the only selected row.
        e.m_list.SetItemState(matches.back(), LVIS_SELECTED, LVIS_SELECTED);
        Press(e, 3365);
        EXPECT_TRUE(NotFoundShown(e));
        EXPECT_EQ(Selected(e), matches.back());
        // Typing hides it again.
        Search(e, "x");
        EXPECT_FALSE(NotFoundShown(e));

        // A click on a row empties the search and turns the find buttons off.
        auto* tree = qobject_cast<QTreeWidget*>(e.m_list.GetWidget());
        // A row outside the viewport cannot be clicked, so it is scrolled in before its rectangle
        // is read.
        e.m_list.EnsureVisible(5);
        const QRect cell = tree->visualItemRect(tree->topLevelItem(5));
        CWinTestDriver::Click(tree->viewport(), cell.center());
        QCoreApplication::processEvents();
        EXPECT_EQ(Selected(e), 5);
        EXPECT_EQ(e.GetDlgItem(2715)->GetWindowText(), u"");
        EXPECT_FALSE(Enabled(e, 3365));
        EXPECT_FALSE(Enabled(e, 3366));
        EXPECT_TRUE(Enabled(e, IDOK));
        Press(e, IDOK);
    };
    EXPECT_EQ(ShowModal(driver, dlg, check), IDOK);
    // Index 5 counts from zero and is the row clicked above. No filter is on, so list row and
    // table index agree.
    const auto* fifth = g_clDicomDictionary.GetDictionaryData(5);
    EXPECT_EQ(dlg.m_nGroup, fifth->m_nGroup);
    EXPECT_EQ(dlg.m_nElement, fifth->m_nElement);
}

TEST(MCDlgTagDictionary, GroupFilterShowsOneGroupOfTheComboAndAllAgainWhenCleared)
{
    CWinTestDriver driver;
    // A set keeps each group once, so its size is the number of entries the combo should have.
    std::set<int> groups;
    int patientRows = 0;
    for (unsigned long i = 0; i < g_clDicomDictionary.GetDictionaryDataCount(); ++i)
    {
        groups.insert(g_clDicomDictionary.GetDictionaryData(i)->m_nGroup);
        if (g_clDicomDictionary.GetDictionaryData(i)->m_nGroup == 0x0010) ++patientRows;
    }
    // Turning the filter on is expected to show the group of the table's first record, not that of
    // the preselected element, so that group's rows are counted separately.
    const auto* first = g_clDicomDictionary.GetDictionaryData(0);
    int firstGroupRows = 0;
    for (unsigned long i = 0; i < g_clDicomDictionary.GetDictionaryDataCount(); ++i)
        if (g_clDicomDictionary.GetDictionaryData(i)->m_nGroup == first->m_nGroup) ++firstGroupRows;
    MCDlgTagDictionary dlg;
    dlg.m_nGroup = 0x0028;
    dlg.m_nElement = 0x0010;
    auto check = [&](MCDlgTagDictionary& e)
    {
        // One combo entry per group, each once (the table keeps a group's records together).
        EXPECT_EQ(e.m_comboGroup.GetCount(), int(groups.size()));
        EXPECT_FALSE(Enabled(e, 3054));
        qobject_cast<QCheckBox*>(e.GetDlgItem(3201)->GetWidget())->click();
        EXPECT_TRUE(Enabled(e, 3054));
        EXPECT_EQ(e.m_list.GetItemCount(), firstGroupRows);
        // The preselected row 0028,0010 is not in the group now listed, so nothing is selected.
        EXPECT_EQ(Selected(e), -1);
        CString text;
        for (int i = 0; i < e.m_comboGroup.GetCount(); ++i)
        {
            e.m_comboGroup.GetLBText(i, text);
            if (text == u"0010")
            {
                e.m_comboGroup.SetCurSel(i);
                // SetCurSel does not send a notification by itself. Without this message the
                // dialog would not learn of the new group and the list would stay as it was.
                e.SendMessage(WM_COMMAND, MAKELONG(3054, CBN_SELCHANGE), 0);
                break;
            }
        }
        EXPECT_EQ(e.m_list.GetItemCount(), patientRows);
        for (int r = 0; r < e.m_list.GetItemCount(); ++r)
            EXPECT_EQ(e.m_list.GetItemText(r, 0), u"0010");
        qobject_cast<QCheckBox*>(e.GetDlgItem(3201)->GetWidget())->click();
        EXPECT_FALSE(Enabled(e, 3054));
        EXPECT_EQ(e.m_list.GetItemCount(), int(g_clDicomDictionary.GetDictionaryDataCount()));
        // The original element is selected again once the full list is back, although the filter
        // had dropped the selection. The check also keeps -1 from being used as a row below.
        ASSERT_GE(Selected(e), 0);
        EXPECT_EQ(e.m_list.GetItemText(Selected(e), 2), u"Rows");
        Press(e, IDCANCEL);
    };
    EXPECT_EQ(ShowModal(driver, dlg, check), IDCANCEL);
}
