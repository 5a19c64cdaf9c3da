// The value dialogs driven offscreen: the numeric value editors, the UID generator, the sex and modality
// choosers and the pixel module dialog.
#include "CDicom.h"
#include "CDicomModality.h"
#include "CDicomTag.h"
#include "CWinTestDriver.h"
#include "MCDlgPixelModule.h"
#include "MCDlgTagFD.h"
#include "MCDlgTagFL.h"
#include "MCDlgTagImageSize.h"
#include "MCDlgTagModality.h"
#include "MCDlgTagSL.h"
#include "MCDlgTagSS.h"
#include "MCDlgTagSex.h"
#include "MCDlgTagUL.h"
#include "MCDlgTagUS.h"
#include "MCDlgUIDGenerator.h"
#include "QtConvert.h"
#include "TestSupport.h"
#include "UIDRootsScope.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>

namespace
{
// Returns the control's text as UTF-8, so that it can be compared directly with string literals.
std::string Text(CDialog& d, int id)
{
    return d.GetDlgItem(id)->GetWindowText().ToUtf8();
}

// The cast gives null when the control is not a line edit, and the callers use the result
// unchecked, so the id must belong to one.
QLineEdit* Edit(CDialog& d, int id)
{
    return qobject_cast<QLineEdit*>(d.GetDlgItem(id)->GetWidget());
}

QComboBox* Combo(CDialog& d, int id)
{
    return qobject_cast<QComboBox*>(d.GetDlgItem(id)->GetWidget());
}

// Lists the entries in display order, so comparing the result checks order and completeness
// together.
std::vector<std::string> Entries(CDialog& d, int id)
{
    std::vector<std::string> out;
    for (int i = 0; i < Combo(d, id)->count(); ++i)
        out.push_back(Combo(d, id)->itemText(i).toStdString());
    return out;
}

// Picks a list entry as the user does: the selection, then the list's notification.
void Pick(CDialog& d, int id, int index)
{
    // Setting the index only changes the box. The dialog recomputes its other controls from the
    // notification sent next, so the two belong together.
    Combo(d, id)->setCurrentIndex(index);
    d.SendMessage(WM_COMMAND, MAKELONG(WORD(id), CBN_SELCHANGE), 0);
}

// Builds an element whose data is exactly one value in the machine's own byte order. The tag
// number is the same for every VR; SetVR decides which editor accepts it.
template <typename T> std::unique_ptr<CDicomTag> Element(const char* vr, T value)
{
    auto tag = std::make_unique<CDicomTag>(0x0028, 0x0010);
    tag->SetVR(vr);
    unsigned char bytes[sizeof(T)];
    // memcpy reads the value's bytes without alignment or aliasing trouble, for floating point
    // types as well as integers.
    std::memcpy(bytes, &value, sizeof(T));
    tag->SetData(bytes, sizeof(T));
    return tag;
}

// One row of the table test. "make" and "value" must name the same dialog class, because the
// reader casts to it without a check.
struct EditorCase
{
    const char* name;
    // The case owns the element; the dialog only gets a plain pointer to it, so the element
    // outlives the dialog made in the loop.
    std::unique_ptr<CDicomTag> tag;
    std::function<std::unique_ptr<MCDlgTagBinaryValue>()> make;
    const char* shown;              // the text the box opens with (nullptr: not checked)
    // Every text but an accepted last one must be refused, because an accepted text closes the
    // dialog and ends the case.
    std::vector<const char*> typed; // texts tried with OK in turn (empty: OK on the text as shown)
    // IDCANCEL marks a case whose last text is refused, so that the test has to cancel; -1 marks
    // one where the dialog never opens.
    INT_PTR result;
    std::vector<std::string> prompts;
    std::function<double(MCDlgTagBinaryValue&)> value;
    // A double holds every 32-bit integer and every float exactly, so one type serves all the
    // editors and can be compared without a tolerance.
    double expected;
};

// Turns a member pointer into a function on the base class, so editors with differently typed
// members fit in one table. For example, &MCDlgTagUL::m_nValue yields 4294967295.0 for the largest
// UL.
template <class E, typename V> std::function<double(MCDlgTagBinaryValue&)> Read(V E::*member)
{
    return [member](MCDlgTagBinaryValue& d) { return static_cast<double>(static_cast<E&>(d).*member); };
}

// Defers construction to the loop, where each case gets a fresh dialog after its own driver
// exists.
template <class E> std::function<std::unique_ptr<MCDlgTagBinaryValue>()> Make()
{
    return [] { return std::make_unique<E>(); };
}

TEST(NumericValueEditors, ShowCheckAndReturnOneValue)
{
    const std::string us = "Enter an integer between 0 and 65535.";
    // The refused cases expect the starting value back, so a failed conversion must not touch the
    // member. The "no wrap" cases guard against cut-off values: 40000 forced into 16 signed bits
    // would become -25536. In the rounded FL case, OK on the untouched text must return 1234567
    // and not the 1234570 that the text "1.23457e+06" reads as.
    EditorCase cases[] = {
        {"US unchanged",
         Element<uint16_t>("US", 40000),
         Make<MCDlgTagUS>(),
         "40000",
         {},
         IDOK,
         {},
         Read(&MCDlgTagUS::m_nValue),
         40000},
        {"US out of range",
         Element<uint16_t>("US", 5),
         Make<MCDlgTagUS>(),
         "5",
         {"70000", "-1"},
         IDCANCEL,
         {us, us},
         Read(&MCDlgTagUS::m_nValue),
         5},
        {"US no number",
         Element<uint16_t>("US", 5),
         Make<MCDlgTagUS>(),
         nullptr,
         {"abc", "12"},
         IDOK,
         {"Enter an integer."},
         Read(&MCDlgTagUS::m_nValue),
         12},
        {"SS leading number",
         Element<int16_t>("SS", -3),
         Make<MCDlgTagSS>(),
         "-3",
         {"12abc"},
         IDOK,
         {},
         Read(&MCDlgTagSS::m_nValue),
         12},
        {"SS no wrap",
         Element<int16_t>("SS", -3),
         Make<MCDlgTagSS>(),
         nullptr,
         {"40000"},
         IDCANCEL,
         {"Enter an integer between -32768 and 32767."},
         Read(&MCDlgTagSS::m_nValue),
         -3},
        {"SL no wrap",
         Element<int32_t>("SL", -70000),
         Make<MCDlgTagSL>(),
         "-70000",
         {"2147483648"},
         IDCANCEL,
         {"Enter an integer between -2147483648 and 2147483647."},
         Read(&MCDlgTagSL::m_nValue),
         -70000},
        {"UL text",
         Element<uint32_t>("UL", 4000000000u),
         Make<MCDlgTagUL>(),
         "4000000000",
         {"x"},
         IDCANCEL,
         {"Enter a positive integer."},
         Read(&MCDlgTagUL::m_nValue),
         4000000000.0},
        {"UL no wrap",
         Element<uint32_t>("UL", 7),
         Make<MCDlgTagUL>(),
         nullptr,
         {"-1", "4294967295"},
         IDOK,
         {"Enter an integer between 0 and 4294967295."},
         Read(&MCDlgTagUL::m_nValue),
         4294967295.0},
        {"FL rounded text, exact value",
         Element<float>("FL", 1234567.0f),
         Make<MCDlgTagFL>(),
         "1.23457e+06",
         {},
         IDOK,
         {},
         Read(&MCDlgTagFL::m_fValue),
         1234567.0},
        {"FL of OF",
         Element<float>("OF", 0.1f),
         Make<MCDlgTagFL>(),
         "0.1",
         {"2.5e2"},
         IDOK,
         {},
         Read(&MCDlgTagFL::m_fValue),
         250.0},
        {"FL too large",
         Element<float>("FL", 1.0f),
         Make<MCDlgTagFL>(),
         nullptr,
         {"1e39"},
         IDCANCEL,
         {"Enter a number."},
         Read(&MCDlgTagFL::m_fValue),
         1.0},
        {"FD",
         Element<double>("FD", 1234567.0),
         Make<MCDlgTagFD>(),
         "1234567",
         {"x1"},
         IDCANCEL,
         {"Enter a number."},
         Read(&MCDlgTagFD::m_dValue),
         1234567.0},
        {"FD refuses OD",
         Element<double>("OD", 1.0),
         Make<MCDlgTagFD>(),
         nullptr,
         {},
         -1,
         {},
         Read(&MCDlgTagFD::m_dValue),
         0.0},
        {"US refuses SS",
         Element<int16_t>("SS", 1),
         Make<MCDlgTagUS>(),
         nullptr,
         {},
         -1,
         {},
         Read(&MCDlgTagUS::m_nValue),
         0.0},
    };
    for (EditorCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CWinTestDriver driver;
        std::unique_ptr<MCDlgTagBinaryValue> dlg = c.make();
        dlg->m_pTag = c.tag.get();
        // No answer is queued for a refused VR, since DoModal is expected to return -1 without
        // showing the dialog.
        if (c.result != -1)
            driver.AnswerModal(
                [&](CDialog& d)
                {
                    EXPECT_EQ(Text(d, 3091), CStringA(c.tag->GetDescription()).GetString());
                    if (c.shown)
                    {
                        EXPECT_EQ(Edit(d, 2703)->text().toStdString(), c.shown);
                        // The whole text is selected on opening, so the first key typed replaces
                        // the old value.
                        EXPECT_EQ(Edit(d, 2703)->selectedText(), Edit(d, 2703)->text());
                    }
                    // OK is sent after each text. A refusal prompts and keeps the dialog open for
                    // the next: with "abc" then "12", the first gives one prompt and the second
                    // closes the dialog.
                    for (const char* text : c.typed)
                    {
                        Edit(d, 2703)->setText(QString::fromUtf8(text));
                        d.SendMessage(WM_COMMAND, IDOK);
                    }
                    if (c.typed.empty()) d.SendMessage(WM_COMMAND, IDOK);
                    // These cases need at least one typed text, because back() on an empty list is
                    // undefined.
                    if (c.result == IDCANCEL)
                    {
                        // A refused text stays as typed, with the focus back in the box.
                        EXPECT_EQ(Edit(d, 2703)->text().toStdString(), c.typed.back());
                        d.SendMessage(WM_COMMAND, IDCANCEL);
                    }
                });
        EXPECT_EQ(dlg->DoModal(), c.result);
        std::vector<std::string> prompts;
        // Prompts are compared as a whole list, so a missing, extra or reordered message fails the
        // case.
        for (const auto& m : driver.messages)
            prompts.push_back(m.text.ToUtf8());
        EXPECT_EQ(prompts, c.prompts);
        // The value is not looked at after a refusal to open, so "expected" has no meaning in
        // those rows.
        if (c.result != -1) { EXPECT_EQ(c.value(*dlg), c.expected); }
        EXPECT_EQ(driver.unansweredModals, 0);
    }
}

TEST(NumericValueEditors, DecimalBoxSwallowsLettersAndHelpShowsTheDefinition)
{
    CWinTestDriver driver;
    auto tag = Element<double>("FD", 0.5);
    MCDlgTagFD dlg;
    dlg.m_pTag = tag.get();
    std::string help;
    driver.AnswerModal(
        [&](CDialog& d)
        {
            Edit(d, 2703)->clear();
            // Typed keys pass through the box's filter, while the setText of the table test puts
            // letters in regardless. Here a, x and b are dropped and "1.5E+2" is left, which reads
            // as 150.
            CWinTestDriver::TypeText(Edit(d, 2703), QStringLiteral("1a.5xE+2b"));
            EXPECT_EQ(Edit(d, 2703)->text().toStdString(), "1.5E+2");
            d.SendMessage(WM_COMMAND, MAKELONG(3361, BN_CLICKED));
            d.SendMessage(WM_COMMAND, IDOK);
        });
    // Answers the help dialog, which opens from inside the first answer. It therefore has to be
    // queued before DoModal starts.
    driver.AnswerModal(
        [&](CDialog& d)
        {
            help = ToQString(d.GetDlgItem(2780)->GetWindowText()).toStdString();
            d.SendMessage(WM_COMMAND, IDOK);
        });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_dValue, 150.0);
    EXPECT_NE(help.find("64-bit Floating Point Number Format."), std::string::npos) << help;
}

// The added dot makes the prefix end at a whole component: a root ending in 77.1 does not match a
// UID that goes on with 77.10. Searching from position 0 only accepts a match at the very start.
bool StartsWith(const std::string& s, const char* prefix)
{
    return s.rfind(std::string(prefix) + ".", 0) == 0;
}

TEST(MCDlgUIDGenerator, EachKindUnderItsOwnRootCopyAndValidity)
{
    // Declared before the dialog, so it is in place when the dialog makes its first UID and is
    // destroyed after it.
    UIDRootsScope roots;
    CWinTestDriver driver;
    MCDlgUIDGenerator dlg(nullptr, 0x21000);
    std::vector<std::string> uids;
    driver.AnswerModal(
        [&](CDialog& d)
        {
            QLineEdit* edit = Edit(d, 2725);
            EXPECT_TRUE(StartsWith(edit->text().toStdString(), "1.2.826.0.1.3680043.77.1"))
                << edit->text().toStdString();
            // The opening UID is already generated and selected, before any button is pressed.
            EXPECT_EQ(edit->selectedText(), edit->text());
            uids.push_back(edit->text().toStdString());
            qobject_cast<QAbstractButton*>(d.GetDlgItem(3164)->GetWidget())->click(); // Series Instance UID
            EXPECT_TRUE(StartsWith(edit->text().toStdString(), "1.2.826.0.1.3680043.77.2"))
                << edit->text().toStdString();
            qobject_cast<QAbstractButton*>(d.GetDlgItem(3163)->GetWidget())->click(); // Study Instance UID
            EXPECT_TRUE(StartsWith(edit->text().toStdString(), "1.2.826.0.1.3680043.77.3"))
                << edit->text().toStdString();
            // Enter is Generate: two presses, two new UIDs, and the dialog stays.
            for (int i = 0; i < 2; ++i)
            {
                CWinTestDriver::PressKey(d.GetWidget(), Qt::Key_Return);
                uids.push_back(edit->text().toStdString());
            }
            // Copy takes the text now in the box, which is the UID made by the second Enter.
            d.SendMessage(WM_COMMAND, MAKELONG(3373, BN_CLICKED));
            EXPECT_EQ(driver.clipboard.ToUtf8(), uids.back());
            // An empty text cannot be copied; one character can.
            edit->clear();
            // The notification after clear() is sent by hand; for the key typed below, the box
            // raises its own.
            d.SendMessage(WM_COMMAND, MAKELONG(2725, EN_CHANGE));
            EXPECT_FALSE(d.GetDlgItem(3373)->IsWindowEnabled());
            CWinTestDriver::TypeText(edit, QStringLiteral("1"));
            EXPECT_TRUE(d.GetDlgItem(3373)->IsWindowEnabled());
            d.SendMessage(WM_COMMAND, MAKELONG(3361, BN_CLICKED));
            d.SendMessage(WM_COMMAND, IDCANCEL);
        });
    // Only Close ends it: the Enters made UIDs, not an IDOK.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_EQ(uids.size(), 3u);
    EXPECT_NE(uids[1], uids[2]);
    // The first UID belongs to another kind than the two made by Enter, and all three must still
    // differ.
    EXPECT_EQ(std::set<std::string>(uids.begin(), uids.end()).size(), 3u);
    ASSERT_EQ(driver.helpShown.size(), 1u);
    // The help request carries the number given to the constructor.
    EXPECT_EQ(driver.helpShown[0].first, 0x21000u);
    // An independent check: the script exits with 0 only if pydicom accepts every UID passed as an
    // argument.
    std::vector<std::string> argv = {testsupport::kPython, "-c",
                                     "import sys\nfrom pydicom.uid import UID\n"
                                     "sys.exit(0 if all(UID(u).is_valid for u in sys.argv[1:]) else 1)"};
    argv.insert(argv.end(), uids.begin(), uids.end());
    const testsupport::CommandResult r = testsupport::Run(argv);
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST(Choosers, SexShowsItsMeaningAndModalityFindsItsCode)
{
    CWinTestDriver driver;
    MCDlgTagSex sex;
    // The trailing space that pads the value to an even length must not keep it from being
    // recognised.
    sex.m_nChoice = MCDlgTagSex::ChoiceOf("F ");
    driver.AnswerModal(
        [&](CDialog& d)
        {
            EXPECT_EQ(Combo(d, 3053)->currentText().toStdString(), "2");
            EXPECT_EQ(Text(d, 3094), "(Female)");
            // The index counts from zero and here equals the choice number, so entry 3 comes back
            // as choice 3 and is written as "O " with its padding.
            Pick(d, 3053, 3);
            EXPECT_EQ(Text(d, 3094), "(Other)");
            d.SendMessage(WM_COMMAND, IDOK);
        });
    EXPECT_EQ(sex.DoModal(), IDOK);
    EXPECT_EQ(sex.m_nChoice, 3);
    EXPECT_EQ(std::string(MCDlgTagSex::ValueOf(sex.m_nChoice).GetString()), "O ");
    // A value that is not known maps to choice 0.
    EXPECT_EQ(MCDlgTagSex::ChoiceOf("x"), 0);

    // Every code of the table once, in order; lower case finds its code, a long code is not cut short.
    std::vector<std::string> codes;
    // Starts at 1 because entry 0 of the table is not among the codes the list should offer.
    for (unsigned i = 1; i < CDicomModality::GetModalityCount(); ++i)
        codes.push_back(CDicomModality::clDicomModalities[i].m_szModality);
    // The combo is expected in alphabetical order while the table may be in another, so the codes
    // are sorted before comparing.
    std::sort(codes.begin(), codes.end());
    for (const auto& [value, code, description] : {std::tuple{"mr", "MR", "Magnetic Resonance"},
                                                   std::tuple{"RTIMAGE ", "RTIMAGE", "Radiotherapy Image"}})
    {
        MCDlgTagModality modality;
        modality.m_nModality = MCDlgTagModality::RowOf(value);
        // The bindings are copied into named captures, since C++17 does not let a lambda capture
        // structured bindings directly.
        driver.AnswerModal(
            [&, code = code, description = description](CDialog& d)
            {
                EXPECT_EQ(Entries(d, 3050), codes);
                EXPECT_EQ(Combo(d, 3050)->currentText().toStdString(), code);
                EXPECT_EQ(Text(d, 3092), description);
                d.SendMessage(WM_COMMAND, IDOK);
            });
        EXPECT_EQ(modality.DoModal(), IDOK);
        EXPECT_EQ(modality.m_strCode.ToUtf8(), code);
        // The result is a row of the modality table and not a position in the sorted combo, so it
        // must lead back to the same code.
        EXPECT_EQ(std::string(CDicomModality::GetModality(modality.m_nModality)), code);
    }
    EXPECT_EQ(driver.unansweredModals, 0);
}

TEST(MCDlgPixelModule, ListsFollowOneAnother)
{
    CWinTestDriver driver;
    MCDlgPixelModule dlg;
    dlg.m_nBitsAllocated = 16;
    dlg.m_nBitsStored = 12;
    dlg.m_nHighBit = 11;
    dlg.m_nSamplesPerPixel = 1;
    dlg.m_nPixelRepresentation = 1;
    dlg.m_nPlanarConfiguration = 0;
    dlg.m_strPhotometric = u"MONOCHROME2";
    using V = std::vector<std::string>;
    driver.AnswerModal(
        [&](CDialog& d)
        {
            EXPECT_EQ(Combo(d, 3058)->currentText().toStdString(), "16");
            // The choices for bits stored depend on bits allocated: three for 16, but only one for
            // 8, as seen below.
            EXPECT_EQ(Entries(d, 3059), (V{"16", "12", "10"}));
            EXPECT_EQ(Combo(d, 3059)->currentText().toStdString(), "12");
            EXPECT_EQ(Text(d, 2723), "11");
            // The high bit cannot be edited; it follows as bits stored minus one: 12 gives 11, 10
            // gives 9 and 8 gives 7.
            EXPECT_FALSE(d.GetDlgItem(2723)->IsWindowEnabled());
            EXPECT_EQ(Entries(d, 3056), V{"1"});
            // A list with a single choice is turned off, and turned on again when there is more to
            // choose from.
            EXPECT_FALSE(d.GetDlgItem(3056)->IsWindowEnabled());
            EXPECT_EQ(Entries(d, 3060), V{"1"});
            EXPECT_EQ(Combo(d, 3061)->currentText().toStdString(), "Not applicable");
            // The value was set without a space but is shown padded to an even length, 11
            // characters becoming 12.
            EXPECT_EQ(Combo(d, 3057)->currentText().toStdString(), "MONOCHROME2 ");
            // The number is a position in the list {16, 12, 10}, so this picks 10 bits.
            Pick(d, 3059, 2);
            EXPECT_EQ(Text(d, 2723), "9");
            // One pick renews several lists: bits stored shrinks to 8 and samples per pixel grows
            // to 1, 3 and 4.
            Pick(d, 3058, 2); // 8 bits
            EXPECT_EQ(Entries(d, 3059), V{"8"});
            EXPECT_FALSE(d.GetDlgItem(3059)->IsWindowEnabled());
            EXPECT_EQ(Text(d, 2723), "7");
            EXPECT_EQ(Entries(d, 3056), (V{"1", "3", "4"}));
            EXPECT_TRUE(d.GetDlgItem(3056)->IsWindowEnabled());
            Pick(d, 3056, 1); // three samples
            // Moving to three samples makes the planar setting apply and replaces the monochrome
            // type with RGB, with no further pick.
            EXPECT_EQ(Combo(d, 3061)->currentText().toStdString(), "Color by pixel");
            EXPECT_EQ(Combo(d, 3057)->currentText().toStdString(), "RGB ");
            d.SendMessage(WM_COMMAND, IDOK);
        });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nBitsAllocated, 8);
    EXPECT_EQ(dlg.m_nBitsStored, 8);
    EXPECT_EQ(dlg.m_nHighBit, 7);
    EXPECT_EQ(dlg.m_nSamplesPerPixel, 3);
    // It went in as 1 and comes back as 0 although the test never picks it, so it is one of the
    // values that follow the others.
    EXPECT_EQ(dlg.m_nPixelRepresentation, 0);
    EXPECT_EQ(dlg.m_nPlanarConfiguration, 0);
    EXPECT_EQ(dlg.m_strPhotometric.ToUtf8(), "RGB ");
}

// Types a number into a box as the user does: the text, then the box's change notification.
void Type(CDialog& d, int id, const char* text)
{
    Edit(d, id)->setText(QString::fromUtf8(text));
    // setText alone does not stand in for the dialog's notification, so the message is sent to
    // make the other boxes recompute.
    d.SendMessage(WM_COMMAND, MAKELONG(WORD(id), EN_CHANGE), 0);
}

// The order is width, width percentage, height, height percentage.
std::vector<std::string> Boxes(CDialog& d)
{
    return {Text(d, 2719), Text(d, 2720), Text(d, 2717), Text(d, 2718)};
}

TEST(MCDlgTagImageSize, ProportionsArrowsAndUnchangedOk)
{
    CWinTestDriver driver;
    using V = std::vector<std::string>;
    MCDlgTagImageSize dlg(0x20077);
    // The current size also serves as the 100 percent mark for both percentages.
    dlg.m_size.m_nNewWidth = 512;
    dlg.m_size.m_nNewHeight = 256;
    driver.AnswerModal(
        [&](CDialog& d)
        {
            EXPECT_EQ(Text(d, 3102), "Width : 512");
            EXPECT_EQ(Text(d, 3101), "Height : 256");
            EXPECT_EQ(Combo(d, 3062)->currentText().toStdString(), "Bilinear Interpolation");
            Type(d, 2719, "256");
            // With proportions kept, 256 of 512 is 50 percent, and half of the height of 256 is
            // 128.
            EXPECT_EQ(Boxes(d), (V{"256", "50", "128", "50"}));
            EXPECT_EQ(Text(d, 3103), "New Size: 98.304 KB"); // 256 x 128 x 3 bytes
            Type(d, 2718, "33");
            // Sizes are cut down to whole pixels: 33 percent of 512 is 168.96 and becomes 168, and
            // 33 percent of 256 is 84.48 and becomes 84.
            EXPECT_EQ(Boxes(d), (V{"168", "33", "84", "33"}));
            // One click on the height's upper arrow adds a pixel and recomputes from it.
            qobject_cast<QToolButton*>(d.GetDlgItem(3660)->GetWidget()->findChild<QToolButton*>("up"))
                ->click();
            // The height goes from 84 to 85 and the width follows as 85 x 2 = 170. Both are about
            // 33.2 percent of the original, so the percentages still show 33.
            EXPECT_EQ(Boxes(d), (V{"170", "33", "85", "33"}));
            // A box that does not read prompts and shows its number again.
            Type(d, 2719, "abc");
            EXPECT_EQ(Text(d, 2719), "170");
            // Without proportions only the width and its percentage move.
            qobject_cast<QAbstractButton*>(d.GetDlgItem(3202)->GetWidget())->click();
            Type(d, 2719, "512");
            EXPECT_EQ(Boxes(d), (V{"512", "100", "85", "33"}));
            // This brings the height back from 85 to 256, so both sides are at their starting
            // values.
            Type(d, 2718, "100");
            // A different resampling method alone does not count as a change: OK on the original
            // size still ends as IDCANCEL.
            Pick(d, 3062, 2);
            d.SendMessage(WM_COMMAND, IDOK); // back at 512 x 256: no change
        });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // Only "abc" may prompt; the valid entries must pass without a message.
    ASSERT_EQ(driver.messages.size(), 1u);
    EXPECT_EQ(driver.messages[0].text.ToUtf8(), "Enter a positive integer.");

    MCDlgTagImageSize wide;
    wide.m_size.m_nNewWidth = wide.m_size.m_nNewHeight = 512;
    // The size texts count 1000 bytes per KB: 512 x 512 x 2 is 524288 bytes, shown as 524.288 KB.
    wide.m_size.m_dBytesPerPixel = 2;
    driver.AnswerModal(
        [&](CDialog& d)
        {
            EXPECT_EQ(Text(d, 3104), "Current Size: 524.288 KB");
            // Fills in the width percentage this time. The height follows, so both sides end at
            // 256.
            Type(d, 2720, "50");
            Pick(d, 3062, 0);
            // No further answer is queued, so this click must not open another modal dialog.
            d.SendMessage(WM_COMMAND, MAKELONG(3361, BN_CLICKED));
            d.SendMessage(WM_COMMAND, IDOK);
        });
    EXPECT_EQ(wide.DoModal(), IDOK);
    EXPECT_EQ(wide.m_size.m_nNewWidth, 256u);
    EXPECT_EQ(wide.m_size.m_nNewHeight, 256u);
    EXPECT_EQ(wide.m_nResampleMethod, 0);
    EXPECT_EQ(driver.unansweredModals, 0);
}
} // namespace
