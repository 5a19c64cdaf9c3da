#include "CWinTestDriver.h"
#include "DiscDrives.h"
#include "MCDlgOpenCDRom.h"
#include "MCFileName.h"
#include "QtConvert.h"

#include <QComboBox>
#include <gtest/gtest.h>

namespace
{
// Drives a test sets up in place of the system's mounted volumes.
struct FakeDrives : IDiscDrives
{
    FakeDrives() { CDiscDrives::SetDrives(this); }
    ~FakeDrives() override { CDiscDrives::SetDrives(nullptr); }
    std::vector<DiscVolume> Volumes() override { return volumes; }
    std::vector<DiscVolume> volumes;
};

QStringList Entries(CDialog& d)
{
    auto* combo = qobject_cast<QComboBox*>(d.GetDlgItem(3052)->GetWidget());
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}
} // namespace

// Two discs and an empty drive: the empty one is not listed, a disc shows its label in brackets (or its
// root alone when it has none), the first entry is chosen, and the choice follows the list.
TEST(MCDlgOpenCDRom, ListsTheDrivesThatHoldADisc)
{
    CWinTestDriver driver;
    FakeDrives drives;
    drives.volumes = {{"/media/cdrom0", "STUDY_2024", "iso9660", true, 650u << 20},
                      {"/media/cdrom1", "", "udf", true, 0},           // empty: nothing to read
                      {"/media/usb", "STICK", "vfat", true, 8ull << 30}, // not a disc
                      {"/media/cdrom2", "", "UDF", true, 4ull << 30},
                      {"/media/cdrom3", "GONE", "iso9660", false, 0}}; // does not answer
    MCDlgOpenCDRom dlg;
    ASSERT_EQ(dlg.m_nDrives, 2);
    EXPECT_EQ(ToQString(dlg.m_szDrives[0]), "/media/cdrom0");
    EXPECT_EQ(ToQString(dlg.m_szDrives[1]), "/media/cdrom2");
    EXPECT_EQ(dlg.m_nSelected, -1);
    driver.AnswerModal(
        [](CDialog& d)
        {
            EXPECT_EQ(Entries(d), QStringList({"/media/cdrom0 [STUDY_2024]", "/media/cdrom2"}));
            auto* combo = qobject_cast<QComboBox*>(d.GetDlgItem(3052)->GetWidget());
            EXPECT_EQ(combo->currentIndex(), 0);
            EXPECT_EQ(static_cast<MCDlgOpenCDRom&>(d).m_nSelected, 0);
            combo->setCurrentIndex(1);
            d.SendMessage(WM_COMMAND, IDOK);
        });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nSelected, 1);
}

TEST(MCDlgOpenCDRom, CountsNoMoreThanItsTwentySixDrives)
{
    FakeDrives drives;
    for (int i = 0; i < 30; ++i)
        drives.volumes.push_back({"/media/cd" + std::to_string(i), "", "iso9660", true, 1u << 20});
    MCDlgOpenCDRom dlg;
    EXPECT_EQ(dlg.m_nDrives, 26);
    EXPECT_EQ(ToQString(dlg.m_szDrives[25]), "/media/cd25");
}

TEST(MCFileName, SplitsNameAndExtension)
{
    const struct
    {
        const char16_t *path, *name, *title, *ext;
    } cases[] = {
        {u"/disc/DICOMDIR", u"DICOMDIR", u"DICOMDIR", u""},
        {u"/data/ct.scan/IM1.dcm", u"IM1.dcm", u"IM1", u".dcm"},
        {u"/data/ct.scan/IM1", u"IM1", u"IM1", u""},
        {u"archive.tar.gz", u"archive.tar.gz", u"archive.tar", u".gz"},
        {u"/home/u/.profile", u".profile", u".profile", u""},
        {u"/data/", u"", u"", u""},
    };
    for (const auto& c : cases)
    {
        const MCFileName f{CString(c.path)};
        EXPECT_EQ(f.GetFileName(), c.name) << ToQString(CString(c.path)).toStdString();
        EXPECT_EQ(f.GetTitle(), c.title);
        EXPECT_EQ(f.GetExtension(), c.ext);
    }
}
