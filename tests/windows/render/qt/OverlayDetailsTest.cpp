/*
 * Checks which details the overlay shows for a data set and how each detail becomes a line of
 * text. The data sets hold little more than a modality; Details runs one of the two lookup
 * functions on them and Tags turns the resulting items into a list of numbers to compare. The
 * lookup reads the current profile, so a profile scope has to be alive before Details is called,
 * either empty or filled with the INI fixture. Rows found there replace the defaults of the
 * modality, and the line tests then feed hand-made items to the text functions.
 */
#include "CDicomHeader.h"
#include "CDicomTag.h"
#include "GuiTestSupport.h"
#include "OverlayDetails.h"

#include <QFile>
#include <gtest/gtest.h>

#include <array>

namespace
{
using Items = std::array<tagOVERLAY_DETAIL, 14>;

// A profile holding the INI fixture for the length of a test.
class FixtureProfile
{
  public:
    FixtureProfile()
    {
        // QFile::copy does not create directories and does not overwrite, so the folder has to
        // exist first and the INI file must not.
        QDir().mkpath(QFileInfo(m_scope.IniPath()).path());
        EXPECT_TRUE(
            QFile::copy(QStringLiteral(QM_SOURCE_DIR "/tests/windows/render/qt/fixtures/Tarnwick.ini"),
                        m_scope.IniPath()));
    }

  private:
    ProfileScope m_scope;
};

void Add(CDicomHeader& header, unsigned short group, unsigned short element, const char* vr,
         const char* value)
{
    // A failed ASSERT in this void helper leaves only the helper; the calling test runs on without
    // the element.
    CDicomTag tag(group, element, CStringA(vr), CStringA(value), CStringA("ISO_IR 100"));
    ASSERT_TRUE(header.AddTag(&tag));
}

std::unique_ptr<CDicomHeader> DataSet(const char* modality)
{
    auto header = std::make_unique<CDicomHeader>();
    // A null modality leaves the element out altogether, which is not the same as an empty value.
    if (modality) Add(*header, 0x0008, 0x0060, "CS", modality);
    return header;
}

Items Details(CDicomHeader* header, bool modalityDetails = false)
{
    Items items;
    // A marker is put into the last slot before the call and checked after it, because both
    // lookups may fill only slots 0 to 12.
    items[13].strSuffix = u"zoom";
    if (modalityDetails)
        GetModalityDetails(header, items);
    else
        GetOverlayDetails(header, items);
    EXPECT_EQ(items[13].strSuffix, u"zoom") << "slot 13 belongs to the zoom line";
    return items;
}

// Which items hold something: (group << 16 | element) per item, 0 for an empty one.
std::vector<uint32_t> Tags(const Items& items)
{
    std::vector<uint32_t> out;
    // Group 0x0018 with element 0x0060 packs to 0x00180060. An item with text but no tag also
    // gives 0, so tests of such items look at the prefix or the finished line as well.
    for (int i = 0; i < 13; ++i)
        out.push_back(uint32_t(items[i].wGroup) << 16 | items[i].wElement);
    return out;
}

// The three items that remain when a modality has no set of its own: institution, referring
// physician and manufacturer.
const std::vector<uint32_t> kBase = {0x00080080, 0x00080090, 0x00080070, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
} // namespace

TEST(OverlayDetails, DefaultsPerModality)
{
    FixtureProfile profile;
    // No user rows for MR; CT has one (below), so CT's defaults are checked on a fresh profile.
    auto mr = DataSet("MR");
    const Items m = Details(mr.get());
    EXPECT_EQ(Tags(m),
              (std::vector<uint32_t>{0x00080080, 0x00080090, 0x00080070, 0x00181030, 0x00180080, 0x00180081,
                                     0x00180087, 0x00181314, 0x00180050, 0x00181120, 0x00181100, 0, 0}));
    EXPECT_EQ(m[7].strPrefix, u"Flip Angle: ");
    EXPECT_EQ(m[7].strSuffix, u"\u00B0");
    EXPECT_EQ(m[4].strSuffix, u" ms");

    auto mg = DataSet("MG");
    const Items g = Details(mg.get());
    EXPECT_EQ(g[3].strPrefix, u"Breast: ");
    EXPECT_EQ(Tags(g)[3], 0x00200062u);
    EXPECT_EQ(Tags(g)[5], 0x00181151u);
    // The ruler labels' reader has no mammography lines.
    EXPECT_EQ(Tags(Details(mg.get(), true)), kBase);

    // Lower case names a section of its own and matches no set; US has no set; no modality at all.
    for (const char* modality : {"ct", "US", static_cast<const char*>(nullptr)})
    {
        // The cast on the null entry above gives the braced list a single element type; a bare
        // nullptr would not compile there.
        auto header = DataSet(modality);
        EXPECT_EQ(Tags(Details(header.get())), kBase) << (modality ? modality : "none");
    }
    // A section whose rows are all unusable gives the defaults.
    auto xa = DataSet("XA");
    EXPECT_EQ(Tags(Details(xa.get())), kBase);
}

TEST(OverlayDetails, CtDefaultsWithoutRows)
{
    ProfileScope empty;
    auto ct = DataSet("CT");
    const Items c = Details(ct.get());
    // Positions count, not just order: slot 3 stays empty between the base items and the tube
    // voltage in slot 4.
    EXPECT_EQ(Tags(c), (std::vector<uint32_t>{0x00080080, 0x00080090, 0x00080070, 0, 0x00180060, 0x00181151,
                                              0x00180050, 0x00181120, 0x00181150, 0x00181100, 0, 0, 0}));
    EXPECT_EQ(c[6].strPrefix, u"");
    EXPECT_EQ(c[6].strSuffix, u" mm");
    EXPECT_EQ(c[9].strPrefix, u"DFOV: ");
}

TEST(OverlayDetails, UserRows)
{
    FixtureProfile profile;
    // One usable row: item 0 only, no defaults at all.
    auto ct = DataSet("CT");
    const Items c = Details(ct.get());
    EXPECT_EQ(Tags(c), (std::vector<uint32_t>{0x00180060, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(c[0].strPrefix, u"kV: ");
    EXPECT_EQ(c[0].strSuffix, u"");

    auto ot = DataSet("OT");
    const Items o = Details(ot.get());
    // The header holds nothing but the modality, so this text can only come from the item itself.
    EXPECT_EQ(GetOverlayDetailText(ot.get(), 0, o[0]), u"Literal text");
    EXPECT_EQ(Tags(o)[1], 0u) << "a prefix alone is cleared";
    EXPECT_EQ(o[1].strPrefix, u"");
    EXPECT_EQ(Tags(o)[2], 0x00181100u);
    // Bars after the suffix has begun belong to the suffix and do not start further fields.
    EXPECT_EQ(o[2].strSuffix, u" mm|a|b");
    EXPECT_EQ(Tags(o)[3], 0u) << "a row without its fields is ignored";
    EXPECT_EQ(Tags(o)[4], 0x00180000u) << "an element that is no number reads 0";

    // "/" in a modality stays part of the section's name.
    auto ab = DataSet("A/B");
    const Items a = Details(ab.get());
    EXPECT_EQ(Tags(a)[0], 0x00100010u);
    EXPECT_EQ(a[0].strPrefix, u"Whole: ");
}

TEST(OverlayDetails, LineTexts)
{
    ProfileScope empty;
    auto header = DataSet("CT");
    Add(*header, 0x0008, 0x0070, "LO", "ABCDEFGHIJKLMNOP"); // 16 characters
    Add(*header, 0x0008, 0x1090, "LO", "Model 123456789");  // 15 characters
    Add(*header, 0x0018, 0x0060, "DS", "120");
    Add(*header, 0x0018, 0x0050, "DS", "2.50000");
    Add(*header, 0x0010, 0x0010, "PN", "Doe^John");
    Add(*header, 0x0008, 0x0020, "DA", "20240131");
    Add(*header, 0x0028, 0x0030, "DS", "0.5\\0.5");
    // The column count is set as a member, not added as an element; the field of view below is
    // computed from it.
    header->m_nColumns = 512;

    tagOVERLAY_DETAIL maker{u"", 0x0008, 0x0070, u""};
    // 16 + 15 = 31 characters is one over the limit of 30, so the manufacturer gives way to the
    // model.
    EXPECT_EQ(GetOverlayDetailText(header.get(), 0, maker), u"Model 123456789") << "31 characters: the model";
    tagOVERLAY_DETAIL kv{u"kV: ", 0x0018, 0x0060, u""};
    EXPECT_EQ(GetOverlayDetailText(header.get(), 0, kv), u"kV: 120");
    tagOVERLAY_DETAIL thick{u"", 0x0018, 0x0050, u" mm"};
    EXPECT_EQ(GetOverlayDetailText(header.get(), 0, thick), u"2.50000 mm");
    // The sample text cuts the number to two decimals, while the real line keeps the digits as
    // stored.
    EXPECT_EQ(GetOverlayDetailSampleText(header.get(), 0, thick), u"2.50 mm");
    tagOVERLAY_DETAIL name{u"", 0x0010, 0x0010, u""};
    EXPECT_EQ(GetOverlayDetailText(header.get(), 0, name), u"Doe John");
    tagOVERLAY_DETAIL date{u"", 0x0008, 0x0020, u""};
    EXPECT_EQ(GetOverlayDetailText(header.get(), 0, date), u"2024/01/31");
    tagOVERLAY_DETAIL missing{u"Tilt: ", 0x0018, 0x1120, u"!"};
    EXPECT_EQ(GetOverlayDetailText(header.get(), 0, missing), u"") << "a missing element gives no line";

    // Reconstruction Diameter absent: Columns times the column spacing.
    tagOVERLAY_DETAIL dfov{u"DFOV: ", 0x0018, 0x1100, u" mm"};
    EXPECT_EQ(GetOverlayDetailText(header.get(), 0, dfov), u"DFOV: 256 mm");
    auto fine = DataSet("CT");
    Add(*fine, 0x0028, 0x0030, "DS", "0.4883\\0.4883");
    fine->m_nColumns = 512;
    // 512 x 0.4883 = 250.0096, rounded to two decimals; the 256 above shows that a whole result
    // gets no decimals.
    EXPECT_EQ(GetOverlayDetailText(fine.get(), 0, dfov), u"DFOV: 250.01 mm");

    // Manufacturer and model that fit in 30 characters share the line.
    auto both = DataSet("CT");
    Add(*both, 0x0008, 0x0070, "LO", "Maker");
    Add(*both, 0x0008, 0x1090, "LO", "M1");
    EXPECT_EQ(GetOverlayDetailText(both.get(), 0, maker), u"Maker M1");
}
