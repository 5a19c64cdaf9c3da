// The document's value dialog commands on pydicom-made series: the dialogs answered as the user would, the
// results written by the core and read back by DCMTK.
#include "CDialog.h"
#include "CDicomDoc.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CDocumentCommands.h"
#include "CUSRegions.h"
#include "CWinTestDriver.h"
#include "CommandIds.h"
#include "FrameBitmaps.h"
#include "FrameComposition.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using testsupport::Run;

// The files of make_document_files.py, written once for the whole program.
std::string Files()
{
    // The trailing slash lets callers append a bare file name.
    return testsupport::ScriptFolder(QM_SOURCE_DIR "/tests/windows/document/make_document_files.py").Path() + "/";
}

// Builds one series from the named files, in the order given. The checks are EXPECT and not ASSERT
// because ASSERT cannot be used in a function that returns a value. Nothing is deleted here; the
// tests pass the result straight to AddSeries.
CDicomSeries* OpenSeries(const std::vector<std::string>& names)
{
    std::vector<CDicomFile*> files;
    for (const std::string& name : names)
    {
        auto* file = new CDicomFile();
        const CStringA path((Files() + name).c_str());
        EXPECT_TRUE(file->ReadFile(path, false)) << name;
        file->CreatePathStrings(path);
        files.push_back(file);
    }
    auto* series = new CDicomSeries;
    EXPECT_TRUE(series->CreateFromFiles(files));
    return series;
}

// dcmdump's line of one element, or "" when it has none.
std::string DumpLine(const std::string& path, const char* tag)
{
    const testsupport::CommandResult r = Run({"dcmdump", "+P", tag, path});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

// Puts text into an edit and then sends the dialog the change notice Windows would send, with the
// control id in the low word and EN_CHANGE in the high word. The dialog's own handler thus runs
// before this returns, and dependent fields can be read at once.
void Type(CDialog& d, int id, const char* text)
{
    qobject_cast<QLineEdit*>(d.GetDlgItem(id)->GetWidget())->setText(QString::fromUtf8(text));
    d.SendMessage(WM_COMMAND, MAKELONG(WORD(id), EN_CHANGE), 0);
}

// Each test's document and the driver that answers its dialogs.
class DocumentValueCommands : public ::testing::Test
{
  protected:
    // Answers the next dialog, which must be the one made from the template, with the check.
    void AnswerDialog(UINT templateId, std::function<void(CDialog&)> check)
    {
        // The answer is queued here and runs only when a command opens its dialog, so this must be
        // called before the command. The check is moved into the stored function because it
        // outlives this call.
        driver.AnswerModal(
            [templateId, check = std::move(check)](CDialog& d)
            {
                EXPECT_EQ(d.GetTemplateId(), templateId);
                check(d);
            });
    }

    // Declared before the document, so it exists first and is destroyed last.
    CWinTestDriver driver;
    CDicomDoc doc;
};

// The size text is 524288 bytes in units of 1000, which is 512 x 512 pixels at two bytes each.
TEST_F(DocumentValueCommands, ImageSizeResizesTheSeriesThroughTheCore)
{
    doc.AddSeries(OpenSeries({"ct512.dcm"}));
    const auto resize = [](CDialog& d)
    {
        EXPECT_EQ(d.GetDlgItem(3104)->GetWindowText().ToUtf8(), "Current Size: 524.288 KB");
        // Only this one field is typed, yet width and height both come out as 256 below: the
        // dialog makes the other side follow.
        Type(d, 2719, "256");
        d.SendMessage(WM_COMMAND, IDOK);
    };
    AnswerDialog(119u, resize);
    CDocumentCommands::OnImageSize(doc);
    // Stays 0 as long as each dialog that opened found an answer waiting.
    EXPECT_EQ(driver.unansweredModals, 0);
    CDicomSeries* series = doc.GetActiveSeries();
    ASSERT_TRUE(series);
    MCImage* image = series->GetFrame(0)->GetImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetWidth(), 256u);
    EXPECT_EQ(image->GetHeight(), 256u);

    QTemporaryDir out;
    const std::string path = out.path().toStdString() + "/resized.dcm";
    // Written out and read by dcmdump, so the test covers the elements in the file and not just
    // the image in memory.
    ASSERT_TRUE(series->WriteFile(0, CStringA(path.c_str())));
    EXPECT_NE(DumpLine(path, "0028,0010").find("US 256"), std::string::npos);
    EXPECT_NE(DumpLine(path, "0028,0011").find("US 256"), std::string::npos);
    // The spacing follows the pixels: twice the distance each.
    EXPECT_NE(DumpLine(path, "0028,0030").find("[1.400000\\1.400000]"), std::string::npos) << DumpLine(path, "0028,0030");

    // Cancel and an unchanged OK leave the series alone.
    driver.AnswerModal([](CDialog& d) { d.SendMessage(WM_COMMAND, IDOK); });
    CDocumentCommands::OnImageSize(doc);
    EXPECT_EQ(series->GetFrame(0)->GetImage()->GetWidth(), 256u);
}

TEST_F(DocumentValueCommands, UndoAndRedoOfAResizeLayTheTilesOutAnew)
{
    InstallFrameBitmapServices();
    doc.AddSeries(OpenSeries({"ct512.dcm"}));
    std::vector<bool> relayouts;
    doc.m_fnUpdateSeriesStatus = [&](bool bRelayout) { relayouts.push_back(bRelayout); };
    driver.AnswerModal(
        [](CDialog& d)
        {
            Type(d, 2719, "256");
            d.SendMessage(WM_COMMAND, IDOK);
        });
    CDocumentCommands::OnImageSize(doc);
    CDicomSeries* series = doc.GetActiveSeries();
    ASSERT_EQ(series->GetFrame(0)->GetImage()->GetWidth(), 256u);
    // Undo must be on offer before the steps below mean anything.
    ASSERT_TRUE(series->GetFrame(0)->CanUndo());
    // Forgets what the resize itself reported, so that only the undo and redo steps are counted.
    relayouts.clear();
    // The frame shows the resized image, not its file's stored one.
    ASSERT_TRUE(GetFrameBitmap(series, 0, 0));
    EXPECT_EQ(GetFrameBitmap(series, 0, 0)->GetWidth(), 256);
    // Undo and redo are sent as menu commands and so pass through the document's command routing
    // too.
    doc.OnCmdMsg(ID_EDIT_UNDO, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(series->GetFrame(0)->GetImage()->GetWidth(), 512u);
    doc.OnCmdMsg(ID_EDIT_REDO, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(series->GetFrame(0)->GetImage()->GetWidth(), 256u);
    // Each step changed the size of the active frame's bitmap; nothing left to redo changes nothing.
    doc.OnEditRedo();
    // Undo goes from 256 to 512 and reports true, redo goes back to 256 and reports true, and the
    // second redo finds nothing and reports false.
    EXPECT_EQ(relayouts, (std::vector<bool>{true, true, false}));
}

std::string Text(CDialog& d, int id)
{
    return d.GetDlgItem(id)->GetWindowText().ToUtf8();
}

// The C library's numbers with decimal commas while it lives, as a German user's locale gives them. The
// locale is compiled from the system's sources into a private folder, so no installed locale is needed.
class CommaLocale
{
  public:
    CommaLocale()
    {
        const std::string target = m_dir.path().toStdString() + "/de_DE.UTF-8";
        // An exit code of 1 means localedef gave warnings but still wrote the locale; higher codes
        // mean it failed. The early return leaves the numbers as they were, and Active() then says
        // no.
        if (Run({"localedef", "-i", "de_DE", "-f", "UTF-8", target}).exitCode > 1) return;
        // The C library looks for locales in the folder LOCPATH names, so this must be set before
        // setlocale is called.
        qputenv("LOCPATH", m_dir.path().toLocal8Bit());
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    }
    // Goes back to the "C" locale before the path is withdrawn. The folder itself goes last,
    // because members are destroyed after this body has run.
    ~CommaLocale()
    {
        std::setlocale(LC_NUMERIC, "C");
        qunsetenv("LOCPATH");
    }
    // Asks the C library for a formatted number instead of remembering a result, so it also
    // notices when localedef or setlocale failed.
    static bool Active()
    {
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", 1.5);
        return std::string(text) == "1,5";
    }

  private:
    QTemporaryDir m_dir;
};

TEST_F(DocumentValueCommands, MovieOptionsKeepBothUnitsInStepAndWriteTheFrameTime)
{
    doc.AddSeries(OpenSeries({"cine.dcm"}));
    const auto setFrameRate = [](CDialog& d)
    {
        // The file's 40 ms, with the original value still to be had.
        EXPECT_EQ(Text(d, 2726), "40");
        // 1000 / 40 ms = 25 frames a second.
        EXPECT_EQ(Text(d, 2727), "25");
        EXPECT_TRUE(d.GetDlgItem(3380)->IsWindowEnabled());
        EXPECT_FALSE(d.GetDlgItem(2727)->IsWindowEnabled());
        EXPECT_FALSE(d.GetDlgItem(3204)->IsWindowVisible());
        auto* mode = qobject_cast<QComboBox*>(d.GetDlgItem(3065)->GetWidget());
        // Choosing the second mode is what opens the frame rate for typing. As in Type, the notice
        // is sent by hand after the widget has changed.
        mode->setCurrentIndex(1);
        d.SendMessage(WM_COMMAND, MAKELONG(3065, CBN_SELCHANGE), 0);
        EXPECT_TRUE(d.GetDlgItem(2727)->IsWindowEnabled());
        // Each frame time is 1000 divided by the rate, to two decimals: 1000 / 30 gives 33.33. A
        // rate of 0 gives 0 and not a division by zero.
        for (const auto& [fps, ms] :
             {std::pair{"25", "40"}, std::pair{"30", "33.33"}, std::pair{"0", "0"}})
        {
            Type(d, 2727, fps);
            EXPECT_EQ(Text(d, 2726), ms) << fps;
        }
        // Brings back the file's original value of 66.7 ms, and the rate follows as 1000 / 66.7 =
        // 14.99. With nothing left to restore, the button then turns itself off.
        d.SendMessage(WM_COMMAND, MAKELONG(3380, BN_CLICKED));
        EXPECT_EQ(Text(d, 2726), "66.7");
        EXPECT_EQ(Text(d, 2727), "14.99");
        EXPECT_FALSE(d.GetDlgItem(3380)->IsWindowEnabled());
        d.SendMessage(WM_COMMAND, IDOK);
    };
    AnswerDialog(4438u, setFrameRate);
    {
        // The dialog lives wholly inside this scope, so its numbers must be shown and read with a
        // point even while the C library uses commas. Saving the file happens after the locale is
        // back.
        CommaLocale comma;
        // The skip leaves the test at once, and the destructor still restores the locale.
        if (!CommaLocale::Active()) GTEST_SKIP() << "no decimal-comma locale installed";
        CDocumentCommands::OnMovieOptions(doc);
    }
    EXPECT_EQ(driver.unansweredModals, 0);
    CDicomSeries* series = doc.GetActiveSeries();
    // An exact match shows the typed time was kept. Working it out again from the shown rate would
    // give 1000 / 14.99, about 66.71.
    EXPECT_EQ(series->GetDicomFile(0)->m_dFrameTime, 66.7);
    QTemporaryDir out;
    const std::string path = out.path().toStdString() + "/cine.dcm";
    ASSERT_TRUE(series->WriteFile(0, CStringA(path.c_str())));
    EXPECT_NE(DumpLine(path, "0018,1063").find("DS [66.70]"), std::string::npos)
        << DumpLine(path, "0018,1063");
}

TEST_F(DocumentValueCommands, UltrasoundRegionChosenUnderTheRegionTool)
{
    int tool = 4;
    std::vector<int> tools;
    // These two hooks stand in for the application's tool choice; the list records the order in
    // which tools were set.
    doc.m_fnGetMouseTool = [&] { return tool; };
    doc.m_fnSetMouseTool = [&](int n)
    {
        tool = n;
        tools.push_back(n);
    };
    doc.AddSeries(OpenSeries({"us.dcm"}));
    CUSRegions* regions = doc.GetActiveUSRegions();
    ASSERT_TRUE(regions);
    ASSERT_EQ(regions->GetUSRegionCount(), 2u);
    // The second region is made current so that the dialog has to open on it and not merely on the
    // first entry. Indexes count from 0, the labels in the list from 1, hence "2: " below.
    regions->SetCurrentUSRegion(1);
    driver.AnswerModal(
        [&](CDialog& d)
        {
            EXPECT_EQ(tool, 13); // the region tool holds while the list is open
            auto* list = qobject_cast<QComboBox*>(d.GetDlgItem(3064)->GetWidget());
            ASSERT_EQ(list->count(), 2);
            // rfind with position 0 can match only at the start, which makes this a prefix test.
            EXPECT_EQ(list->currentText().toStdString().rfind("2: ", 0), 0u)
                << list->currentText().toStdString();
            EXPECT_EQ(Text(d, 3108), "0.012500");
            EXPECT_EQ(Text(d, 3109), "0.025000");
            list->setCurrentIndex(0);
            d.SendMessage(WM_COMMAND, MAKELONG(3064, CBN_SELCHANGE), 0);
            EXPECT_EQ(regions->GetCurrentUSRegion(), 0u); // at once, before Close
            EXPECT_EQ(Text(d, 3108), "0.050000");
            // Cancel does not take the choice back: region 0 is still current after the dialog has
            // gone.
            d.SendMessage(WM_COMMAND, IDCANCEL);
        });
    CDocumentCommands::OnSetActiveUSRegion(doc);
    // The region tool is set once, and the tool that was active before is put back once.
    EXPECT_EQ(tools, (std::vector<int>{13, 4}));
    EXPECT_EQ(tool, 4);
    EXPECT_EQ(regions->GetCurrentUSRegion(), 0u);

    // A series without regions offers no command and opens nothing.
    CDicomDoc plain;
    // No answer is queued for this document, so a dialog opening here would be counted as
    // unanswered.
    plain.AddSeries(OpenSeries({"mr0.dcm"}));
    EXPECT_EQ(plain.GetActiveUSRegions(), nullptr);
    CDocumentCommands::OnSetActiveUSRegion(plain);
    EXPECT_EQ(driver.unansweredModals, 0);
}

TEST_F(DocumentValueCommands, PixelSpacingAndThicknessGoIntoEveryFile)
{
    // Three files give three frames, so the test can tell a change to the whole series from one to
    // the first file.
    doc.AddSeries(OpenSeries({"mr0.dcm", "mr1.dcm", "mr2.dcm"}));
    driver.AnswerModal(
        [](CDialog& d)
        {
            EXPECT_EQ(Text(d, 2767), "1");
            EXPECT_EQ(Text(d, 2769), "3");
            EXPECT_FALSE(d.GetDlgItem(3380)->IsWindowEnabled());
            Type(d, 2767, "0.7");
            EXPECT_TRUE(d.GetDlgItem(3380)->IsWindowEnabled());
            d.SendMessage(WM_COMMAND, MAKELONG(3380, BN_CLICKED));
            EXPECT_EQ(Text(d, 2767), "1");
            // Typing the value the field started with is no change, so the button for the original
            // values stays off.
            Type(d, 2768, "1");
            EXPECT_FALSE(d.GetDlgItem(3380)->IsWindowEnabled());
            Type(d, 2767, "0.5");
            Type(d, 2768, "0.5");
            Type(d, 2769, "2");
            d.SendMessage(WM_COMMAND, IDOK);
        });
    CDocumentCommands::OnPixelSpacingSliceThickness(doc);
    EXPECT_EQ(driver.unansweredModals, 0);
    CDicomSeries* series = doc.GetActiveSeries();
    ASSERT_EQ(series->GetFrameCount(), 3u);
    for (unsigned long i = 0; i < 3; ++i)
    {
        double x = 0, y = 0, t = 0;
        ASSERT_TRUE(series->GetPixelSpacing(i, x, y));
        // 0.5 and 2 are exact in binary, so comparing doubles for equality is sound here.
        EXPECT_EQ(x, 0.5);
        EXPECT_EQ(y, 0.5);
        ASSERT_TRUE(series->GetSliceThickness(i, t));
        EXPECT_EQ(t, 2.0);
    }
    QTemporaryDir out;
    const std::string path = out.path().toStdString() + "/mr.dcm";
    // The last file is written, not the first, to show that the change reached beyond the frame
    // the dialog opened on.
    ASSERT_TRUE(series->WriteFile(2, CStringA(path.c_str())));
    EXPECT_NE(DumpLine(path, "0028,0030").find("[0.500000\\0.500000]"), std::string::npos)
        << DumpLine(path, "0028,0030");
    EXPECT_NE(DumpLine(path, "0018,0050").find("[2]"), std::string::npos) << DumpLine(path, "0018,0050");
}
} // namespace
