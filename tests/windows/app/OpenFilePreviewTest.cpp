// File Open's preview: a DICOM file shows its first frame as a square picture and previews in the Series
// Preview dialog over the open-file dialog; TIFF pictures show too but have no preview; other files
// show nothing. The shell's File Open offers it.
#include "CDicomDir.h"
#include "CDicomDoc.h"
#include "CDicomFile.h"
#include "CDlgSeriesPreview.h"
#include "CKelmoDicomApp.h"
#include "CMainFrame.h"
#include "COpenFilePreview.h"
#include "CWinTestDriver.h"
#include "CommandIds.h"
#include "GuiTestSupport.h"
#include "QtConvert.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
// Checks what reading a file for preview yields, first on the object itself and then through the
// File Open command. Read gives an object for a DICOM file or a picture and null for the text
// file; the DICOM one is then run over a parent window, with the dialog inspected from inside its
// queued answer.
CString PreviewFile(const char* name)
{
    return FromQString(ScriptFiles("tests/windows/dialogs/make_preview_files.py") + "/" + name);
}
} // namespace

TEST(OpenFilePreview, ADicomFileShowsItsPictureAndPreviewsOverTheDialog)
{
    CWinTestDriver driver;
    auto selected = COpenFilePreview::Read(PreviewFile("wide.dcm"));
    ASSERT_TRUE(selected);
    auto* preview = static_cast<COpenFilePreview*>(selected.get());
    EXPECT_TRUE(preview->IsDicom());
    ASSERT_NE(preview->GetPicture(), nullptr);
    BITMAP info;
    preview->GetPicture()->GetBitmap(&info);
    EXPECT_EQ(info.bmWidth, 128);
    EXPECT_EQ(info.bmHeight, 128);

    CWnd parent;
    QWidget widget;
    parent.Attach(&widget);
    driver.AnswerModal(
        [&](CDialog& d)
        {
            auto* dlg = dynamic_cast<CDlgSeriesPreview*>(&d);
            // EXPECT with an if, not ASSERT: a failed ASSERT would leave the lambda before the
            // IDOK at its end, and the dialog would not get its answer.
            EXPECT_NE(dlg, nullptr);
            if (dlg)
            {
                // The same pointer: the dialog works on the file already read, not on a second
                // reading of it.
                EXPECT_EQ(dlg->m_pFile, preview->GetFile());
                EXPECT_EQ(dlg->m_pSeries, nullptr);
                EXPECT_EQ(dlg->m_pParentWnd, &parent);
                EXPECT_TRUE(dlg->m_fnViewBytes);
                CString title;
                dlg->GetTitle(title);
                EXPECT_EQ(title, u"wide.dcm");
            }
            d.SendMessage(WM_COMMAND, IDOK);
        });
    preview->RunPreview(&parent);
    EXPECT_EQ(driver.unansweredModals, 0);
    // The widget is declared after parent and so dies first; the link is cut while both still
    // exist.
    parent.Detach();
}

TEST(OpenFilePreview, PicturesShowWithoutPreviewAndOtherFilesShowNothing)
{
    const QString loaders = ScriptFiles("tests/windows/adapters/make_loader_files.py");
    auto picture = COpenFilePreview::Read(FromQString(loaders + "/grey16.tif"));
    ASSERT_TRUE(picture);
    EXPECT_FALSE(picture->IsDicom());
    EXPECT_NE(picture->GetPicture(), nullptr);

    QTemporaryDir dir;
    QFile text(dir.filePath("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not an image\n");
    // Closing flushes the buffered text, so Read meets the full content and not an empty file.
    text.close();
    EXPECT_FALSE(COpenFilePreview::Read(FromQString(text.fileName())));
}

TEST(OpenFilePreview, FileOpenOffersThePreview)
{
    ProfileScope scope;
    CWinTestDriver driver;
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({}));
    driver.fileAnswers.push_back(PreviewFile("three.dcm"));
    app.GetMainFrame()->RunCommand(ID_FILE_OPEN);
    ASSERT_EQ(driver.fileRequests.size(), 1u);
    EXPECT_TRUE(driver.fileRequests[0].preview);
    EXPECT_EQ(app.GetDocument()->GetSeriesCount(), 1);
    app.ExitInstance();
}
