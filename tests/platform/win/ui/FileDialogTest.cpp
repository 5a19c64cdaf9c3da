// The open-file dialog with the preview: its button follows what the program read of the file under
// selection, a left-button release runs that file's preview over the dialog, the box shows the picture,
// and tests answer the dialog through the driver like any other file dialog.
#include "CBitmap.h"
#include "CWinTestDriver.h"
#include "ITextMeasurer.h"
#include "MCFileDialog.h"
#include "QtConvert.h"
#include "RecordingCanvas.h"

#include <QFileDialog>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace
{
struct Log
{
    std::vector<CString> read;
    std::vector<CWnd*> previews;
    int freed = 0;
};

class FakeFile : public MCFileDialog::CSelectedFile
{
  public:
    FakeFile(Log& log, bool dicom) : m_log(log), m_dicom(dicom)
    {
        m_picture.CreateBitmap(128, 128, 1, 32, nullptr);
    }
    ~FakeFile() override { ++m_log.freed; }
    bool IsDicom() const override { return m_dicom; }
    const CBitmap* GetPicture() const override { return &m_picture; }
    void RunPreview(CWnd* pParent) override { m_log.previews.push_back(pParent); }

  private:
    Log& m_log;
    bool m_dicom;
    CBitmap m_picture;
};

QString Touch(const QTemporaryDir& dir, const char* name)
{
    QFile f(dir.filePath(QString::fromLatin1(name)));
    f.open(QIODevice::WriteOnly);
    return f.fileName();
}
} // namespace

TEST(MCFileDialog, ThePreviewButtonFollowsTheFileUnderSelection)
{
    CWinTestDriver driver;
    QTemporaryDir dir;
    const QString dicom = Touch(dir, "a.dcm"), picture = Touch(dir, "b.tif"), other = Touch(dir, "c.txt");
    Log log;
    MCFileDialog dlg(TRUE, nullptr, nullptr, 0, u"DICOM Files (*.dcm)|*.dcm|All Files (*.*)|*||");
    dlg.m_fnReadFile = [&](const CString& path) -> std::unique_ptr<MCFileDialog::CSelectedFile>
    {
        log.read.push_back(path);
        if (path.Right(4) == u".txt") return nullptr;
        return std::make_unique<FakeFile>(log, path.Right(4) == u".dcm");
    };
    dlg.m_strPreviewText = u"Aper\u00e7u";
    ASSERT_TRUE(dlg.Create());
    auto* fileDialog = qobject_cast<QFileDialog*>(dlg.m_wndDialog.GetWidget());
    ASSERT_NE(fileDialog, nullptr);
    EXPECT_TRUE(fileDialog->testOption(QFileDialog::DontUseNativeDialog));
    // The button sits in the heading beside the dialog's own tool buttons.
    auto* detail = fileDialog->findChild<QToolButton*>(QStringLiteral("detailModeButton"));
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(dlg.m_btnPreview.GetWidget()->parentWidget(), detail->parentWidget());
    EXPECT_FALSE(dlg.m_btnPreview.IsWindowEnabled());
    EXPECT_EQ(dlg.m_btnPreview.GetWindowText(), u"Aper\u00e7u");

    // The dialog's own selection signal reaches the reader.
    emit fileDialog->currentChanged(dicom);
    ASSERT_EQ(log.read.size(), 1u);
    EXPECT_EQ(log.read[0], FromQString(dicom));
    EXPECT_TRUE(dlg.m_btnPreview.IsWindowEnabled());
    EXPECT_EQ(dlg.m_wndPreview.GetPicture(), dlg.GetSelectedFile()->GetPicture());
    CWinTestDriver::Click(dlg.m_btnPreview.GetWidget());
    ASSERT_EQ(log.previews.size(), 1u);
    EXPECT_EQ(log.previews[0], &dlg.m_wndDialog);

    // A picture that is no DICOM file shows in the box, but there is nothing to preview.
    emit fileDialog->currentChanged(picture);
    EXPECT_EQ(log.freed, 1);
    EXPECT_FALSE(dlg.m_btnPreview.IsWindowEnabled());
    EXPECT_NE(dlg.m_wndPreview.GetPicture(), nullptr);
    dlg.OnPreviewButtonUp();
    EXPECT_EQ(log.previews.size(), 1u);

    // An unreadable file and a folder leave nothing held.
    emit fileDialog->currentChanged(other);
    EXPECT_EQ(log.freed, 2);
    EXPECT_EQ(dlg.GetSelectedFile(), nullptr);
    EXPECT_EQ(dlg.m_wndPreview.GetPicture(), nullptr);
    emit fileDialog->currentChanged(dicom);
    emit fileDialog->currentChanged(dir.path());
    EXPECT_EQ(log.read.size(), 4u);
    EXPECT_EQ(log.freed, 3);
    EXPECT_FALSE(dlg.m_btnPreview.IsWindowEnabled());
}

TEST(MCFileDialog, ThePictureIsCentredInTheBox)
{
    FixedTextMeasurer measurer(7, 14);
    CBitmap picture;
    ASSERT_TRUE(picture.CreateBitmap(128, 128, 1, 32, nullptr));
    CFilePreview box;
    box.SetPicture(&picture);
    RecordingCanvas canvas(measurer);
    box.Draw(canvas, CRect(0, 0, 140, 200));
    const auto bitmaps = canvas.OfKind(RecordingCanvas::Op::Bitmap);
    ASSERT_EQ(bitmaps.size(), 1u);
    EXPECT_EQ(bitmaps[0].rect, CRect(6, 36, 134, 164));
    EXPECT_EQ(bitmaps[0].source, CRect(0, 0, 128, 128));
    box.SetPicture(nullptr);
    RecordingCanvas empty(measurer);
    box.Draw(empty, CRect(0, 0, 140, 200));
    EXPECT_TRUE(empty.OfKind(RecordingCanvas::Op::Bitmap).empty());
}

TEST(MCFileDialog, TestsAnswerItThroughTheDriver)
{
    CWinTestDriver driver;
    driver.fileAnswers.push_back(u"/data/x.dcm");
    MCFileDialog dlg(TRUE, nullptr, nullptr, 0, u"All Files (*.*)|*||");
    dlg.m_strInitialFolder = u"/data/";
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetPathName(), u"/data/x.dcm");
    ASSERT_EQ(driver.fileRequests.size(), 1u);
    EXPECT_TRUE(driver.fileRequests[0].preview);
    EXPECT_TRUE(driver.fileRequests[0].open);
    EXPECT_EQ(driver.fileRequests[0].initialFolder, u"/data/");
    CFileDialog plain(TRUE);
    EXPECT_EQ(plain.DoModal(), IDCANCEL);
    EXPECT_FALSE(driver.fileRequests[1].preview);
}

// Names that list their patterns keep them once; Windows patterns the kit cannot say become "*"; each
// filter's patterns match as the Windows dialog matches them, "*." a name without extension.
TEST(CFileDialog, FiltersListTheirPatternsOnceAndMatchNamesWithoutExtension)
{
    EXPECT_EQ(QtFileFilter(u"DICOM Files (*.dcm)|*.dcm|DICOMDIR|DICOMDIR|All Files (*.*)|*||"),
              QStringLiteral("DICOM Files (*.dcm);;DICOMDIR (DICOMDIR);;All Files (*)"));
    EXPECT_EQ(QtFileFilter(u"DICOM Files|*.dcm;*.;DICOMDIR|Pictures|*.png; *.jpg||"),
              QStringLiteral("DICOM Files (*.dcm * DICOMDIR);;Pictures (*.png *.jpg)"));
    const std::vector<QStringList> patterns = FileFilterPatterns(u"DICOM Files|*.dcm;*.;DICOMDIR|Zip|*.zip||");
    ASSERT_EQ(patterns.size(), 2u);
    struct Case
    {
        const char* name;
        bool dicom, zip;
    } cases[] = {{"IM000001", true, false}, {"DICOMDIR", true, false}, {"a.dcm", true, false},
                 {"B.DCM", true, false},    {"notes.txt", false, false}, {"disc.zip", false, true},
                 {"a.dcm.bak", false, false}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(MatchesFileFilter(patterns[0], QString::fromUtf8(c.name)), c.dicom) << c.name;
        EXPECT_EQ(MatchesFileFilter(patterns[1], QString::fromUtf8(c.name)), c.zip) << c.name;
    }
}
