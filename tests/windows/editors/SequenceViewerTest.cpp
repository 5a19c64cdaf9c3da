// The three sequence viewers over a sequence whose first item is in "ISO_IR 192": every item shows
// pydicom's values whatever was viewed before, nested sequences open a viewer of the same kind.
#include "CDlgSequence.h"
#include "CWinTestDriver.h"
#include "EditorTestSupport.h"
#include "GuiTestSupport.h"
#include "MCDlgSQListTag.h"
#include "MCDlgTagNumberSmall.h"
#include "MCDlgViewSequence.h"

#include <QAbstractButton>
#include <QComboBox>

namespace
{
template <typename Viewer> std::unique_ptr<Viewer> Make(CDicomHeader* header, const CStringA& charset);
template <> std::unique_ptr<CDlgSequence> Make(CDicomHeader* h, const CStringA& cs)
{
    return std::make_unique<CDlgSequence>(5, h, cs);
}
template <> std::unique_ptr<MCDlgSQListTag> Make(CDicomHeader* h, const CStringA& cs)
{
    return std::make_unique<MCDlgSQListTag>(5, h, cs);
}
template <> std::unique_ptr<MCDlgViewSequence> Make(CDicomHeader* h, const CStringA& cs)
{
    return std::make_unique<MCDlgViewSequence>(5, h, cs);
}

// Picks an item as the user does in the combo box.
void ChooseBlock(MCSequenceListDialog& d, int block)
{
    auto* combo = qobject_cast<QComboBox*>(d.m_comboBlock.GetWidget());
    combo->setCurrentIndex(block);
    d.SendMessage(WM_COMMAND, MAKELONG(WORD(d.m_comboBlock.GetDlgCtrlID()), CBN_SELCHANGE));
}

std::string DescriptionOfBlock(MCSequenceListDialog& d)
{
    const int row = RowOf(d.m_list, 0x0032, 0x1060);
    return row < 0 ? "?" : Unpadded(Cell(d.m_list, row, 5));
}
} // namespace

template <typename T> class SequenceViewers : public ::testing::Test
{
};
using Viewers = ::testing::Types<CDlgSequence, MCDlgSQListTag, MCDlgViewSequence>;
TYPED_TEST_SUITE(SequenceViewers, Viewers);

TYPED_TEST(SequenceViewers, ItemsDecodeInAnyOrderAndNest)
{
    CWinTestDriver driver;
    auto header = LoadFixture(HeaderTestFiles().File("nested.dcm"));
    CDicomTag* sequence = header->GetTag(0x0040, 0x0275);
    auto viewer = Make<TypeParam>(header.get(), header->GetCodePageString());
    viewer->SetSequence(sequence);
    auto check = [&](MCSequenceListDialog& d)
    {
        ASSERT_EQ(d.m_comboBlock.GetCount(), 3);
        CString entry;
        d.m_comboBlock.GetLBText(2, entry);
        EXPECT_EQ(entry, CString(u"3"));
        const std::string first = PydicomValue("first_description"),
                          second = PydicomValue("second_description");
        EXPECT_EQ(DescriptionOfBlock(d), first);
        for (int block : {1, 0, 1, 0})
        {
            ChooseBlock(d, block);
            EXPECT_EQ(DescriptionOfBlock(d), block ? second : first) << block;
        }
        // The empty third item: one blank row, red on the darker grey; a double-click opens nothing.
        ChooseBlock(d, 2);
        ASSERT_EQ(d.m_list.GetItemCount(), 1);
        EXPECT_EQ(Cell(d.m_list, 0, 0), "");
        EXPECT_EQ(TreeItem(d.m_list, 0)->background(3).color(), QColor(208, 208, 208));
        Choose(d.m_list, 0);
        d.OnDblclkList();

        // The nested sequence of the first item opens a viewer of the same kind over this one,
        // reading with the first item's set.
        ChooseBlock(d, 0);
        auto checkNested = [&](MCSequenceListDialog& n)
        {
            ASSERT_NE(dynamic_cast<TypeParam*>(&n), nullptr);
            EXPECT_EQ(n.m_strCharacterSet, CStringA("ISO_IR 192"));
            const int row = RowOf(n.m_list, 0x0008, 0x0104);
            ASSERT_GE(row, 0);
            EXPECT_EQ(Unpadded(Cell(n.m_list, row, 5)), PydicomValue("code_meaning"));
            n.EndDialog(IDCANCEL);
        };
        AnswerModalAs(driver, checkNested);
        Choose(d.m_list, RowOf(d.m_list, 0x0040, 0x0008));
        d.OnDblclkList();
        // Back in the first viewer: block and list as they were.
        EXPECT_EQ(d.m_nBlock, 0);
        EXPECT_EQ(DescriptionOfBlock(d), first);

        // "Hide private fields" by its check box: the nested sequence's group is even and stays.
        for (int id : {6505, 3204})
            if (CWnd* box = d.GetDlgItem(id))
                qobject_cast<QAbstractButton*>(box->GetWidget())->click();
        EXPECT_TRUE(d.m_bHidePrivate);
        EXPECT_GE(RowOf(d.m_list, 0x0040, 0x0008), 0);
        d.EndDialog(IDCANCEL);
    };
    AnswerModalAs(driver, check);
    viewer->DoModal();
    EXPECT_EQ(driver.unansweredModals, 0);
}

// The viewers' differences: the editability colours of the preview's viewer, and which VRs open the
// number list.
TEST(SequenceViewerDifferences, ColoursAndNumberList)
{
    CWinTestDriver driver;
    auto header = LoadFixture(HeaderTestFiles().File("nested.dcm"));
    CDicomTag* sequence = header->GetTag(0x0040, 0x0275);

    MCDlgSQListTag preview(5, header.get(), header->GetCodePageString());
    preview.SetSequence(sequence);
    auto check = [&](MCDlgSQListTag& d)
    {
        // The item's group length is read-only: red on the darker grey.
        const int row = RowOf(d.m_list, 0x0008, 0x0000);
        ASSERT_GE(row, 0);
        EXPECT_EQ(TreeItem(d.m_list, row)->foreground(0).color(), QColor(196, 0, 0));
        d.EndDialog(IDOK);
    };
    EXPECT_EQ(ShowModal(driver, preview, check), IDOK);

    // A sequence whose item holds a number of each kind.
    CDicomTag outer(0x0040, 0x0275);
    outer.SetVR("SQ");
    auto* item = new CDicomTag(0xFFFE, 0xE000);
    const unsigned char one[8] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
    auto* fd = new CDicomTag(0x0018, 0x9087, 8, const_cast<unsigned char*>(one));
    fd->SetVR("FD");
    auto* is = new CDicomTag(0x0020, 0x0013, "12");
    is->SetVR("IS");
    item->InsertTag(fd);
    item->InsertTag(is);
    outer.InsertTag(item);
    CDlgSequence viewer(5, header.get(), "");
    viewer.SetSequence(&outer);
    int numbers = 0;
    auto checkAgain = [&](CDlgSequence& d)
    {
        driver.AnswerModal(
            [&](CDialog& n)
            {
                ++numbers;
                EXPECT_EQ(dynamic_cast<MCDlgTagNumberSmall&>(n).m_list.GetItemText(0, 0),
                          CString(u"1.000000"));
                n.EndDialog(IDOK);
            });
        Choose(d.m_list, RowOf(d.m_list, 0x0018, 0x9087));
        d.OnDblclkList();
        // IS opens nothing in a sequence viewer.
        Choose(d.m_list, RowOf(d.m_list, 0x0020, 0x0013));
        d.OnDblclkList();
        // Only "Close" shows, at the right end of the bottom row.
        for (int id : {IDCANCEL, 8016, 8017, 8018, 8021, 8022})
            EXPECT_FALSE(d.GetDlgItem(id)->IsWindowVisible()) << id;
        d.SendMessage(WM_COMMAND, IDOK);
    };
    EXPECT_EQ(ShowModal(driver, viewer, checkAgain), IDOK);
    EXPECT_EQ(numbers, 1);
    EXPECT_EQ(driver.unansweredModals, 0);
}
