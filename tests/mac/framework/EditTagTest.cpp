// The value dispatch driven through its panels: a scripted run over a CT file, each answer written to
// disk and read back by dcmdump and pydicom, with dciodvfy adding no error; the pixel description
// panel on an RGB data set; the elements that open nothing or only the frame viewer.
#include "CDicomFile.h"
#include "CDicomTag.h"
#include "EditTag.h"
#include "HeaderDump.h"
#include "MacTestSupport.h"
#include "NSComboBox.h"
#include "NSMacTestDriver.h"
#include "PanelTestSupport.h"
#include "NSTextField.h"
#include "TagNumberList.h"

#include <QAbstractButton>
#include <QTemporaryDir>

namespace
{
QString TestFile(const char* name)
{
    return Corpus() + QStringLiteral("/test_files/") + QString::fromLatin1(name);
}

// Answers the next panel: checks which one it is, then types into its value field or picks an entry of
// a choice list, and presses OK.
void TypeInto(NSMacTestDriver& driver, const char* panel, const char* text)
{
    driver.answerModal(
        [panel, text](QWidget* w)
        {
            EXPECT_EQ(w->objectName(), QLatin1String(panel));
            Child<NSTextField>(w, "textFieldValue")->typeStringValue(QString::fromLatin1(text));
            Press(w, "buttonOK");
        });
}

void Choose(NSMacTestDriver& driver, const char* panel, std::vector<std::pair<const char*, long>> picks)
{
    driver.answerModal(
        [panel, picks](QWidget* w)
        {
            EXPECT_EQ(w->objectName(), QLatin1String(panel));
            for (const auto& [combo, index] : picks)
                Child<NSComboBox>(w, combo)->clickItemAtIndex(index);
            Press(w, "buttonOK");
        });
}

std::string Text(const CDicomFile& file, unsigned short g, unsigned short e)
{
    const CDicomTag* tag = file.GetTag(g, e);
    return tag && tag->GetData() ? std::string(reinterpret_cast<const char*>(tag->GetData()), tag->GetDataSize())
                                 : std::string();
}

} // namespace

TEST(EditTagTest, ScriptedEditsOfACTFileReadBackInTheIndependentTools)
{
    MacHomeScope home;
    NSMacTestDriver driver;
    QTemporaryDir dir;
    CDicomFile file;
    ASSERT_TRUE(file.ReadFile(CStringA(TestFile("CT_small.dcm").toUtf8().constData()), false));
    const int errorsBefore = DciodvfyErrorCount(TestFile("CT_small.dcm"));

    // OD has no panel: nothing opens, nothing changes.
    CDicomTag od(0x0070, 0x1A0A);
    od.SetVR("OD");
    const unsigned long count = file.GetTagCount();
    EXPECT_FALSE(EditTag(&file, &od, CStringA(), 0));
    EXPECT_EQ(file.GetTagCount(), count);

    // A group length opens nothing and is added when missing.
    ASSERT_EQ(file.GetTag(0x0018, 0x0000), nullptr);
    CDicomTag groupLength(0x0018, 0x0000);
    EXPECT_TRUE(EditTag(&file, &groupLength, CStringA(), 0));
    EXPECT_NE(file.GetTag(0x0018, 0x0000), nullptr);

    // SL "1" then "-2" through the number list's Insert: two 32-bit items.
    CDicomTag sl(0x0018, 0x6020);
    sl.SetVR("SL");
    driver.answerModal(
        [](QWidget* w)
        {
            EXPECT_EQ(w->objectName(), QLatin1String("NSTagNumber"));
            Press(w, "buttonInsert");
            Press(w, "buttonInsert");
            Press(w, "buttonOK");
        });
    TypeInto(driver, "NSTagValue", "1");
    TypeInto(driver, "NSTagValue", "-2");
    EXPECT_TRUE(EditTag(&file, &sl, CStringA(), 0));
    const std::string items = Text(file, 0x0018, 0x6020);
    ASSERT_EQ(items.size(), 8u);
    int32_t numbers[2];
    std::memcpy(numbers, items.data(), 8);
    EXPECT_EQ(numbers[0], 1);
    EXPECT_EQ(numbers[1], -2);

    // With the skip flag Patient's Sex opens the CS text panel; without it the sex panel, entry 2.
    CDicomTag* sex = file.GetTag(0x0010, 0x0040);
    ASSERT_NE(sex, nullptr);
    TypeInto(driver, "NSTagValue", "O");
    EXPECT_TRUE(EditTag(&file, sex, CStringA(), 1));
    EXPECT_EQ(Text(file, 0x0010, 0x0040), "O ");
    Choose(driver, "NSTagSex", {{"comboSex", 2}});
    EXPECT_TRUE(EditTag(&file, file.GetTag(0x0010, 0x0040), CStringA(), 0));
    EXPECT_EQ(Text(file, 0x0010, 0x0040), "F ");

    // Cancel writes nothing: the special panel still answers true, a text panel false.
    driver.answerModal([](QWidget* w) { Press(w, "buttonCancel"); });
    EXPECT_TRUE(EditTag(&file, file.GetTag(0x0010, 0x0040), CStringA(), 0));
    driver.answerModal([](QWidget* w) { Press(w, "buttonCancel"); });
    EXPECT_FALSE(EditTag(&file, file.GetTag(0x0010, 0x0010), CStringA(), 0));
    EXPECT_EQ(Text(file, 0x0010, 0x0040), "F ");

    // Choosing CT again rewrites the SOP class UIDs from the modality table.
    CDicomTag wrongClass(0x0008, 0x0016, CStringA("1.2.840.10008.5.1.4.1.1.4"), CStringA());
    file.AddTag(&wrongClass);
    Choose(driver, "NSTagModality", {{"comboModality", TagChoices::ModalityRow("CT")}});
    EXPECT_TRUE(EditTag(&file, file.GetTag(0x0008, 0x0060), CStringA(), 0));
    EXPECT_EQ(Text(file, 0x0008, 0x0016), std::string("1.2.840.10008.5.1.4.1.1.2\0", 26));
    EXPECT_EQ(Text(file, 0x0002, 0x0002), std::string("1.2.840.10008.5.1.4.1.1.2\0", 26));

    // A new name in the person name fields.
    driver.answerModal(
        [](QWidget* w)
        {
            EXPECT_EQ(w->objectName(), QLatin1String("NSTagPN"));
            Child<NSTextField>(w, "textFieldFamilyName")->typeStringValue(QStringLiteral("Doe"));
            Child<NSTextField>(w, "textFieldGivenName")->typeStringValue(QStringLiteral("Jane"));
            Press(w, "buttonOK");
        });
    EXPECT_TRUE(EditTag(&file, file.GetTag(0x0010, 0x0010), CStringA(), 0));
    EXPECT_EQ(driver.unansweredModals, 0);

    const QString out = dir.filePath(QStringLiteral("edited.dcm"));
    ASSERT_TRUE(file.WriteFile(CStringA(out.toUtf8().constData())));
    EXPECT_FALSE(DcmdumpTopLevel(out).empty());
    EXPECT_LE(DciodvfyErrorCount(out), errorsBefore);
    EXPECT_EQ(RunPython("import pydicom, sys\n"
                        "d = pydicom.dcmread(sys.argv[1])\n"
                        "print(d.PatientSex, d.PatientName, list(d[0x00186020].value), d.SOPClassUID)",
                        out),
              "F Doe^Jane [1, -2] 1.2.840.10008.5.1.4.1.1.2");
}

TEST(EditTagTest, PixelDescriptionWritesWhatTheUserChanged)
{
    MacHomeScope home;
    NSMacTestDriver driver;
    CDicomFile file;
    const std::pair<unsigned short, std::uint16_t> numbers[] = {
        {0x0002, 3}, {0x0006, 0}, {0x0010, 2}, {0x0011, 2}, {0x0100, 8}, {0x0101, 8}, {0x0102, 7}, {0x0103, 0}};
    for (const auto& [element, value] : numbers)
    {
        std::uint16_t v = value;
        CDicomTag tag(0x0028, element, 2u, reinterpret_cast<unsigned char*>(&v));
        file.AddTag(&tag);
    }
    CDicomTag rgb(0x0028, 0x0004, CStringA("RGB "), CStringA());
    file.AddTag(&rgb);

    // An untouched OK writes nothing.
    driver.answerModal([](QWidget* w) { Press(w, "buttonOK"); });
    EXPECT_TRUE(EditTag(&file, file.GetTag(0x0028, 0x0004), CStringA(), 0));
    EXPECT_EQ(Text(file, 0x0028, 0x0004), "RGB ");

    // YBR_PARTIAL_422 has 15 characters: stored padded to 16.
    Choose(driver, "NSPixelModule", {{"comboPhotometricInterpretation", 3}});
    EXPECT_TRUE(EditTag(&file, file.GetTag(0x0028, 0x0004), CStringA(), 0));
    EXPECT_EQ(Text(file, 0x0028, 0x0004), "YBR_PARTIAL_422 ");
    EXPECT_NE(file.GetTag(0x0028, 0x0006), nullptr);

    // One sample per pixel: Planar Configuration goes.
    Choose(driver, "NSPixelModule", {{"comboSamplesPerPixel", 0}, {"comboPhotometricInterpretation", 1}});
    EXPECT_TRUE(EditTag(&file, file.GetTag(0x0028, 0x0002), CStringA(), 0));
    EXPECT_EQ(file.GetTag(0x0028, 0x0006), nullptr);
    EXPECT_EQ(Text(file, 0x0028, 0x0004), "MONOCHROME2 ");
    EXPECT_EQ(driver.unansweredModals, 0);
}

TEST(EditTagTest, PixelDataOnlyViewsAndUnknownVRsOpenNothing)
{
    MacHomeScope home;
    NSMacTestDriver driver;
    CDicomFile file;
    std::vector<unsigned char> bytes(8, 7);
    CDicomTag pixels(0x7FE0, 0x0010, (unsigned)bytes.size(), bytes.data());
    pixels.SetVR("OW");
    file.AddTag(&pixels);
    bool viewed = false;
    driver.answerModal(
        [&](QWidget* w)
        {
            viewed = w->objectName() == QLatin1String("NSFrameHEXViewer");
            Press(w, "buttonOK");
        });
    EXPECT_FALSE(EditTag(&file, file.GetTag(0x7FE0, 0x0010), CStringA(), 0));
    EXPECT_TRUE(viewed);
    for (const char* vr : {"OD", "OL", "OV", "SV", "UV"})
    {
        CDicomTag tag(0x0009, 0x1001);
        tag.SetVR(vr);
        EXPECT_FALSE(EditTag(&file, &tag, CStringA(), 0)) << vr;
    }
    EXPECT_FALSE(EditTag(&file, nullptr, CStringA(), 0));
    EXPECT_FALSE(EditSpecialTag(nullptr, file.GetTag(0x7FE0, 0x0010), CStringA()));
    EXPECT_EQ(driver.unansweredModals, 0);
}
