// The viewers the series preview opens from a file's element list: encapsulated pixel data shows in the
// hex viewer with exactly the bytes pydicom reads in its items, a sequence in the sequence list and
// numbers in the number list.
#include "CDicomFile.h"
#include "CDlgSeriesPreview.h"
#include "CWinTestDriver.h"
#include "GuiTestSupport.h"
#include "MCDlgHexEditor.h"
#include "MCDlgSQListTag.h"
#include "MCDlgTagNumberSmall.h"
#include "SeriesPreviewViewers.h"

#include <QProcess>
#include <QTreeWidget>

namespace
{
// The script's result is used as a folder: the name of one of its files is appended to it.
QString PreviewFile(const char* name)
{
    return ScriptFiles("tests/windows/dialogs/make_preview_files.py") + "/" + name;
}

// Double-clicks the row of the element "GGGG, EEEE" in the preview's header list.
void DoubleClickRow(CDialog& preview, const char* tag)
{
    auto* tree = qobject_cast<QTreeWidget*>(preview.GetDlgItem(4000)->GetWidget());
    // Only top-level rows are searched, and column 0 must equal the tag text exactly, including
    // the space after the comma.
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(0) == QLatin1String(tag))
        {
            // The row is made current before the signal goes out, as a real double click would
            // leave it. Emitting the signal directly avoids having to scroll the row into view and
            // hit it with the mouse.
            tree->setCurrentItem(tree->topLevelItem(i));
            emit tree->itemDoubleClicked(tree->topLevelItem(i), 0);
            return;
        }
    // This failure does not stop the caller, so the answering lambda still reaches the command
    // that closes the preview.
    ADD_FAILURE() << "no row " << tag;
}
} // namespace

TEST(SeriesPreviewViewers, EncapsulatedPixelDataOpensTheHexViewerWithExactlyItsBytes)
{
    CWinTestDriver driver;
    const QString path = PreviewFile("rle.dcm");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(QM_SOURCE_DIR "/tests/windows/editors/encapsulated_bytes.py"), path});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QByteArray expected = QByteArray::fromHex(p.readAllStandardOutput().trimmed());
    // Without this check a script that printed nothing would leave an empty array, which would
    // equal an empty "shown" and let the comparison pass.
    ASSERT_GT(expected.size(), 8);

    CDicomFile file;
    ASSERT_TRUE(file.ReadFile(CStringA(path.toLocal8Bit().constData()), false));
    CDlgSeriesPreview dlg;
    // The dialog holds a plain pointer, so the file is declared before it and destroyed after it.
    dlg.m_pFile = &file;
    AttachElementViewers(dlg);
    QByteArray shown;
    CString caption;
    CWnd* owner = nullptr;
    // DoModal blocks, so both answers are queued beforehand. The first serves the preview, the
    // second the viewer that its double click opens.
    driver.AnswerModal(
        [&](CDialog& d)
        {
            DoubleClickRow(d, "7FE0, 0010");
            d.SendMessage(WM_COMMAND, IDOK);
        });
    driver.AnswerModal(
        [&](CDialog& d)
        {
            auto* hex = dynamic_cast<MCDlgHexEditor*>(&d);
            if (hex)
            {
                // The bytes are copied while the viewer is alive, with an explicit length because
                // pixel data may hold zeros.
                shown =
                    QByteArray(reinterpret_cast<const char*>(hex->m_pBuffer), qsizetype(hex->m_nBufferSize));
                caption = hex->m_strCaption;
                owner = hex->m_pParentWnd;
            }
            // Any dialog is closed here, even one of the wrong type; "shown" then stays empty and
            // the comparisons fail.
            d.SendMessage(WM_COMMAND, IDCANCEL);
        });
    dlg.DoModal();
    EXPECT_EQ(driver.unansweredModals, 0);
    EXPECT_EQ(shown.size(), expected.size());
    EXPECT_TRUE(shown == expected);
    EXPECT_EQ(caption, u"Pixel Data");
    EXPECT_EQ(owner, &dlg);
}

TEST(SeriesPreviewViewers, SequencesAndNumbersOpenTheirLists)
{
    CWinTestDriver driver;
    CDicomFile file;
    ASSERT_TRUE(file.ReadFile(CStringA(PreviewFile("header.dcm").toLocal8Bit().constData()), false));
    CDlgSeriesPreview dlg;
    dlg.m_pFile = &file;
    AttachElementViewers(dlg);
    std::vector<std::string> opened;
    driver.AnswerModal(
        [&](CDialog& d)
        {
            DoubleClickRow(d, "0008, 2218");
            DoubleClickRow(d, "0009, 1012");
            d.SendMessage(WM_COMMAND, IDOK);
        });
    // One answer per double click. Each records the type it meets, so the final vector checks the
    // order as well as the kinds.
    for (int i = 0; i < 2; ++i)
        driver.AnswerModal(
            [&](CDialog& d)
            {
                if (dynamic_cast<MCDlgSQListTag*>(&d)) opened.push_back("sequence");
                if (dynamic_cast<MCDlgTagNumberSmall*>(&d)) opened.push_back("numbers");
                EXPECT_EQ(d.m_pParentWnd, &dlg);
                d.SendMessage(WM_COMMAND, IDCANCEL);
            });
    dlg.DoModal();
    EXPECT_EQ(driver.unansweredModals, 0);
    EXPECT_EQ(opened, (std::vector<std::string>{"sequence", "numbers"}));
}
