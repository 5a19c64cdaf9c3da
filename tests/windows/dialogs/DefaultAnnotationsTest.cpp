// The default annotations editor driven offscreen: the lines it shows from the profile or the built-in
// sets, in-place edits, the refused separator, moves, the modality change prompt, the tool tip, and what
// OK writes, read back by Python's INI parser.
#include "CDlgDefaultAnnotations.h"
#include "CWinTestDriver.h"
#include "GuiTestSupport.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace
{
void Press(CDialog& d, int id)
{
    d.SendMessage(WM_COMMAND, MAKELONG(static_cast<WORD>(id), BN_CLICKED));
}

void Notify(CDlgDefaultAnnotations& d, UINT code, int row, int column)
{
    NMITEMACTIVATE nm;
    nm.hdr.hwndFrom = d.m_list.GetWidget();
    nm.hdr.idFrom = 4000;
    nm.hdr.code = code;
    nm.iItem = row;
    nm.iSubItem = column;
    d.SendMessage(WM_NOTIFY, 4000, reinterpret_cast<LPARAM>(&nm));
}

void SelectRow(CDlgDefaultAnnotations& d, int row)
{
    d.m_list.SetItemState(-1, 0, LVIS_SELECTED);
    d.m_list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    Notify(d, NM_CLICK, row, 0);
}

// A double click on the cell, the keys typed into its editor, and the edit ended.
void TypeInto(CDlgDefaultAnnotations& d, int row, int column, const QString& keys)
{
    Notify(d, NM_DBLCLK, row, column);
    ASSERT_NE(d.m_list.GetEditBox(), nullptr);
    QWidget* box = d.m_list.GetEditBox()->GetWidget();
    qobject_cast<QLineEdit*>(box)->selectAll();
    CWinTestDriver::TypeText(box, keys);
    d.m_list.OnEndEdit();
    QCoreApplication::processEvents();
}

std::vector<CString> Row(CDlgDefaultAnnotations& d, int row)
{
    std::vector<CString> cells;
    for (int c = 0; c < 5; ++c)
        cells.push_back(d.m_list.GetItemText(row, c));
    return cells;
}

void ChooseModality(CDlgDefaultAnnotations& d, int index)
{
    d.m_comboModality.SetCurSel(index);
    d.SendMessage(WM_COMMAND, MAKELONG(5014, CBN_SELCHANGE), 0);
}

QJsonObject Ini(const ProfileScope& scope)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(ReadIniWithPython(scope.IniPath()))).object();
}

using Cells = std::vector<CString>;
} // namespace

TEST(CDlgDefaultAnnotations, FreshProfileShowsTheBuiltInCtLinesAndOkWritesAllThirteen)
{
    ProfileScope scope;
    CWinTestDriver driver;
    CDlgDefaultAnnotations dlg;
    auto check = [&](CDlgDefaultAnnotations& e)
    {
        ASSERT_EQ(e.m_list.GetItemCount(), 13);
        EXPECT_EQ(e.m_list.GetColumnHeading(0), u"#");
        EXPECT_EQ(e.m_list.GetColumnHeading(4), u"Suffix");
        EXPECT_EQ(e.m_comboModality.GetCount(), 18);
        EXPECT_EQ(Row(e, 0), (Cells{u"1", u"", u"0008", u"0080", u""}));
        EXPECT_EQ(Row(e, 2), (Cells{u"3", u"", u"0008", u"0070", u""}));
        EXPECT_EQ(Row(e, 3), (Cells{u"4", u"", u"", u"", u""}));
        EXPECT_EQ(Row(e, 4), (Cells{u"5", u"kV: ", u"0018", u"0060", u""}));
        EXPECT_EQ(Row(e, 9), (Cells{u"10", u"DFOV: ", u"0018", u"1100", u" mm"}));
        EXPECT_EQ(Row(e, 12), (Cells{u"13", u"", u"", u"", u""}));
        EXPECT_FALSE(e.GetDlgItem(8045)->IsWindowEnabled());
        EXPECT_FALSE(e.GetDlgItem(8036)->IsWindowEnabled());
        // First without a selected row changes nothing.
        Press(e, 8032);
        EXPECT_EQ(Row(e, 0), (Cells{u"1", u"", u"0008", u"0080", u""}));
        Press(e, IDOK);
    };
    EXPECT_EQ(ShowModal(driver, dlg, check), IDOK);
    const QJsonObject ct = Ini(scope).value("CTDetails").toObject();
    ASSERT_EQ(ct.size(), 13) << ReadIniWithPython(scope.IniPath());
    EXPECT_EQ(ct.value("1").toString(), "|8|128|");
    EXPECT_EQ(ct.value("4").toString(), "|0|0|");
    EXPECT_EQ(ct.value("5").toString(), "kV: |24|96|");
    EXPECT_EQ(ct.value("10").toString(), "DFOV: |24|4352| mm");
    EXPECT_EQ(ct.value("13").toString(), "|0|0|");
}

TEST(CDlgDefaultAnnotations, TypedLinesAreStoredAndABarInAPrefixIsRefused)
{
    ProfileScope scope;
    CWinTestDriver driver;
    CDlgDefaultAnnotations dlg;
    auto check = [&](CDlgDefaultAnnotations& e)
    {
        e.GetWidget()->show();
        QApplication::setActiveWindow(e.GetWidget());
        // The bar is dropped as it is typed, with a message once the key is handled.
        TypeInto(e, 10, 1, "DF|OV: ");
        ASSERT_EQ(driver.messages.size(), 1u);
        EXPECT_EQ(driver.messages[0].text, u"A prefix cannot contain the character \"|\".");
        TypeInto(e, 10, 2, "0018");
        TypeInto(e, 10, 3, "1100");
        EXPECT_EQ(Row(e, 10), (Cells{u"11", u"DFOV: ", u"0018", u"1100", u""}));
        // A pasted prefix with a bar leaves the cell as it was; a suffix keeps its bars.
        Notify(e, NM_DBLCLK, 4, 1);
        qobject_cast<QLineEdit*>(e.m_list.GetEditBox()->GetWidget())->setText("a|b");
        e.m_list.OnEndEdit();
        QCoreApplication::processEvents();
        EXPECT_EQ(driver.messages.size(), 2u);
        EXPECT_EQ(e.m_list.GetItemText(4, 1), u"kV: ");
        TypeInto(e, 4, 4, " |x");
        EXPECT_EQ(e.m_list.GetItemText(4, 4), u" |x");
        EXPECT_EQ(driver.messages.size(), 2u);
        // Group and element cells that are no number are left empty: the line is not stored.
        TypeInto(e, 12, 1, "Only a prefix");
        Press(e, IDOK);
    };
    EXPECT_EQ(ShowModal(driver, dlg, check), IDOK);
    const QJsonObject ct = Ini(scope).value("CTDetails").toObject();
    EXPECT_EQ(ct.value("11").toString(), "DFOV: |24|4352|");
    EXPECT_EQ(ct.value("5").toString(), "kV: |24|96| |x");
    EXPECT_EQ(ct.value("13").toString(), "|0|0|");

    // The stored lines come back, the suffix with its bar.
    CDlgDefaultAnnotations again;
    auto checkAgain = [&](CDlgDefaultAnnotations& e)
    {
        EXPECT_EQ(Row(e, 4), (Cells{u"5", u"kV: ", u"0018", u"0060", u" |x"}));
        EXPECT_EQ(Row(e, 10), (Cells{u"11", u"DFOV: ", u"0018", u"1100", u""}));
        Press(e, IDCANCEL);
    };
    EXPECT_EQ(ShowModal(driver, again, checkAgain), IDCANCEL);
}

TEST(CDlgDefaultAnnotations, TagListMovesAndModalityChangesAskBeforeDroppingEdits)
{
    ProfileScope scope;
    CWinTestDriver driver;
    // A section whose lines name no element gets the built-in lines; one with a usable line keeps its own.
    AfxGetApp()->WriteProfileString(u"CTDetails", u"1", u"Prefix only|0|0|");
    AfxGetApp()->WriteProfileString(u"CTDetails", u"2", u"Broken|24");
    AfxGetApp()->WriteProfileString(u"USDetails", u"2", u"Depth: |24|4128| cm");
    CDlgDefaultAnnotations dlg;
    std::vector<std::pair<int, int>> asked;
    dlg.m_fnChooseTag = [&asked](int& g, int& e, CWnd*)
    {
        asked.emplace_back(g, e);
        g = 0x0010;
        e = 0x0010;
        return true;
    };
    auto check = [&](CDlgDefaultAnnotations& e)
    {
        EXPECT_EQ(Row(e, 0), (Cells{u"1", u"", u"0008", u"0080", u""}));
        SelectRow(e, 3);
        EXPECT_TRUE(e.GetDlgItem(8045)->IsWindowEnabled());
        EXPECT_TRUE(e.GetDlgItem(8036)->IsWindowEnabled());
        Press(e, 8045); // the empty row preselects nothing
        SelectRow(e, 4);
        Press(e, 8045);
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[0], std::make_pair(-1, -1));
        EXPECT_EQ(asked[1], std::make_pair(0x0018, 0x0060));
        EXPECT_EQ(Row(e, 4), (Cells{u"5", u"kV: ", u"0010", u"0010", u""}));
        EXPECT_TRUE(e.m_bModified);

        // Moves keep the line numbers with their rows.
        SelectRow(e, 4);
        Press(e, 8032);
        EXPECT_EQ(Row(e, 0), (Cells{u"5", u"kV: ", u"0010", u"0010", u""}));
        Press(e, 8034);
        EXPECT_EQ(Row(e, 12), (Cells{u"5", u"kV: ", u"0010", u"0010", u""}));
        Press(e, 8033); // Next on the last row
        EXPECT_EQ(e.m_list.GetItemText(12, 0), u"5");
        Press(e, 8035);
        EXPECT_EQ(e.m_list.GetItemText(11, 0), u"5");
        Press(e, 8036); // Clear
        EXPECT_EQ(Row(e, 11), (Cells{u"5", u"", u"", u"", u""}));

        // To "US", answering No: the CT edits are dropped, US shows its stored line only.
        driver.messageAnswers.push_back(IDNO);
        ChooseModality(e, 2);
        ASSERT_EQ(driver.messages.size(), 1u);
        EXPECT_EQ(driver.messages[0].text, u"Do you wish to save the changes?");
        EXPECT_EQ(driver.messages[0].type, UINT(MB_YESNO | MB_ICONQUESTION));
        EXPECT_EQ(Row(e, 0), (Cells{u"1", u"", u"", u"", u""}));
        EXPECT_EQ(Row(e, 1), (Cells{u"2", u"Depth: ", u"0018", u"1020", u" cm"}));
        EXPECT_FALSE(e.m_bModified);
        // Back to CT without a question: its lines as before the edits.
        ChooseModality(e, 0);
        EXPECT_EQ(driver.messages.size(), 1u);
        EXPECT_EQ(Row(e, 4), (Cells{u"5", u"kV: ", u"0018", u"0060", u""}));

        // An edit saved through the question's Yes.
        SelectRow(e, 0);
        Press(e, 8036);
        driver.messageAnswers.push_back(IDYES);
        ChooseModality(e, 6);
        EXPECT_EQ(driver.messages.size(), 2u);
        EXPECT_EQ(Row(e, 3), (Cells{u"4", u"Breast: ", u"0020", u"0062", u""}));
        Press(e, IDCANCEL);
    };
    EXPECT_EQ(ShowModal(driver, dlg, check), IDCANCEL);
    const QJsonObject ini = Ini(scope);
    EXPECT_EQ(ini.value("CTDetails").toObject().value("1").toString(), "|0|0|");
    EXPECT_EQ(ini.value("CTDetails").toObject().value("2").toString(), "|8|144|");
    // Cancel saved nothing of the modality shown.
    EXPECT_FALSE(ini.contains("MGDetails"));
    EXPECT_EQ(ini.value("USDetails").toObject().size(), 1);
}

TEST(CDlgDefaultAnnotations, ToolTipNamesTheRowsElementFromTheDictionary)
{
    ProfileScope scope;
    CWinTestDriver driver;
    CDlgDefaultAnnotations dlg;
    auto check = [&](CDlgDefaultAnnotations& e)
    {
        e.GetWidget()->show();
        CRect row;
        ASSERT_TRUE(e.m_list.GetItemRect(4, row));
        const CString tip = e.GetToolTipText(row.CenterPoint());
        EXPECT_EQ(tip.Left(18), u"(0018, 0060), DS, ") << tip.ToUtf8();
        EXPECT_EQ(tip, u"(0018, 0060), DS, KVP");
        EXPECT_NE(e.m_ptToolTip, CPoint(-1, -1));
        // Below the rows there is no text.
        EXPECT_EQ(e.GetToolTipText(CPoint(row.CenterPoint().x, 5000)), u"");
        Press(e, IDCANCEL);
    };
    ShowModal(driver, dlg, check);
}

// Each button moves a line whole (number, prefix, element, suffix) and OK stores the lines in their new
// order; a move is an edit, so a change of modality asks before dropping it.
TEST(CDlgDefaultAnnotations, MovedLinesKeepTheirDetailsAndAreStoredInTheirNewOrder)
{
    ProfileScope scope;
    CWinTestDriver driver;
    // The built-in CT lines as OK stores them unmoved.
    CDlgDefaultAnnotations unmoved;
    driver.AnswerModal([&](CDialog& d) { Press(d, IDOK); });
    ASSERT_EQ(unmoved.DoModal(), IDOK);
    const QJsonObject before = Ini(scope).value("CTDetails").toObject();
    ASSERT_EQ(before.size(), 13);

    struct Move
    {
        int row, button, to;
    };
    const Move moves[] = {{9, 8032, 0}, {0, 8034, 12}, {4, 8033, 5}, {6, 8035, 5}, {12, 8035, 11}};
    std::vector<int> order(13); // the first dialog's row each row now shows
    for (int r = 0; r < 13; ++r)
        order[size_t(r)] = r;
    CDlgDefaultAnnotations dlg;
    auto check = [&](CDlgDefaultAnnotations& e)
    {
        std::vector<Cells> shown;
        for (int r = 0; r < 13; ++r)
            shown.push_back(Row(e, r));
        // Nothing moves past the ends, and a move that moves nothing is no edit.
        SelectRow(e, 0);
        Press(e, 8032);
        SelectRow(e, 12);
        Press(e, 8033);
        EXPECT_FALSE(e.m_bModified);
        for (const Move& m : moves)
        {
            SelectRow(e, m.row);
            const Cells moving = Row(e, m.row);
            Press(e, m.button);
            EXPECT_EQ(Row(e, m.to), moving) << m.button;
            EXPECT_EQ(e.m_list.GetNextItem(-1, LVNI_SELECTED), m.to) << m.button;
            const int from = order[size_t(m.row)];
            order.erase(order.begin() + m.row);
            order.insert(order.begin() + m.to, from);
        }
        EXPECT_TRUE(e.m_bModified);
        for (int r = 0; r < 13; ++r)
            EXPECT_EQ(Row(e, r), shown[size_t(order[size_t(r)])]) << r;
        Press(e, IDOK);
    };
    ASSERT_EQ(ShowModal(driver, dlg, check), IDOK);
    const QJsonObject after = Ini(scope).value("CTDetails").toObject();
    ASSERT_EQ(after.size(), 13);
    for (int r = 0; r < 13; ++r)
    {
        const QString stored = after.value(QString::number(r + 1)).toString();
        EXPECT_EQ(stored, before.value(QString::number(order[size_t(r)] + 1)).toString()) << r;
        EXPECT_EQ(FormatAnnotationDetail(dlg.m_arDetails[size_t(r)]).ToUtf8(), stored.toStdString()) << r;
    }

    // One move, then another modality: the question comes, and Yes stores the moved line.
    CDlgDefaultAnnotations again;
    auto checkAgain = [&](CDlgDefaultAnnotations& e)
    {
        SelectRow(e, 0);
        Press(e, 8034);
        driver.messageAnswers.push_back(IDYES);
        ChooseModality(e, 2);
        EXPECT_EQ(driver.messages.size(), 1u);
        if (!driver.messages.empty())
        {
            EXPECT_EQ(driver.messages[0].text, u"Do you wish to save the changes?");
        }
        Press(e, IDCANCEL);
    };
    EXPECT_EQ(ShowModal(driver, again, checkAgain), IDCANCEL);
    const QJsonObject last = Ini(scope).value("CTDetails").toObject();
    EXPECT_EQ(last.value("13").toString(), after.value("1").toString());
    EXPECT_EQ(last.value("1").toString(), after.value("2").toString());
}
