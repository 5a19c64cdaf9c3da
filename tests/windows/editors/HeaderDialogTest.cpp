// The "DICOM Tags" dialog and the "File's Header" dialog over pydicom-made files, rows checked
// against dcmdump.
#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "CDlgDicomHeader.h"
#include "CDlgSequence.h"
#include "CWinApp.h"
#include "CWinTestDriver.h"
#include "EditorTestSupport.h"
#include "GuiTestSupport.h"
#include "MCDlgHexEditor.h"
#include "MCDlgTagNumberSmall.h"
#include "MCDlgViewDicomFile.h"
#include "MCDlgViewSequence.h"

#include <QLabel>
#include <QTabBar>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace
{
// Shows the "DICOM Tags" dialog over nested.dcm with the check run inside its loop.
template <class Check> void ShowOverNested(CWinTestDriver& driver, Check check)
{
    // The header is declared before the dialog and so outlives it, as the dialog works on a plain
    // pointer to it. The 0 is the file size, and with it the dialog hides its size text.
    auto header = LoadFixture(HeaderTestFiles().File("nested.dcm"));
    CDlgDicomHeader dlg(header.get(), 0);
    ShowModal(driver, dlg, check);
}
} // namespace

TEST(CDlgDicomHeader, ListsTheDataSetLikeDcmdump)
{
    CWinTestDriver driver;
    const std::string path = HeaderTestFiles().File("nested.dcm");
    auto header = LoadFixture(path);
    // 1536 is the file size in bytes, shown further down as 1536 / 1024 = 1.50 KB.
    CDlgDicomHeader dlg(header.get(), 1536);
    const auto dump = DcmdumpTopLevel(path);
    ShowModal(driver, dlg,
              [&](CDlgDicomHeader& d)
              {
                  // The loop below reads one list row for each line of the dump, so the counts
                  // must agree before it starts.
                  ASSERT_EQ(d.m_list.GetItemCount(), int(dump.size()));
                  for (int i = 0; i < int(dump.size()); ++i)
                  {
                      char tag[16];
                      // Group and element fill the first two columns as four upper-case hex digits
                      // each; joined they are compared with the eight digits built here.
                      std::snprintf(tag, sizeof tag, "%04X%04X", dump[size_t(i)].group,
                                    dump[size_t(i)].element);
                      EXPECT_EQ(Cell(d.m_list, i, 0) + Cell(d.m_list, i, 1), tag);
                      EXPECT_EQ(Cell(d.m_list, i, 4), dump[size_t(i)].length);
                  }
                  CString title;
                  d.GetTitle(title);
                  // The title is the patient's name followed by the path in brackets. The umlaut
                  // shows that the name was decoded from the file's character set.
                  EXPECT_EQ(title.ToUtf8(), "M\u00fcller Hans (" + path + ")");
                  EXPECT_EQ(d.GetDlgItem(2059)->GetWindowText(), CString(u"File Size: 1.50 KB"));
                  for (int id : {8016, 8017, 8018, 8019})
                      EXPECT_FALSE(d.GetDlgItem(id)->IsWindowVisible()) << id;
                  // A group length is red on the darker grey in every column.
                  const int length = RowOf(d.m_list, 0x0008, 0x0000);
                  // RowOf gives -1 for a missing tag, and TreeItem would then return a null
                  // pointer that the loop below dereferences.
                  ASSERT_GE(length, 0);
                  for (int c = 0; c < 6; ++c)
                  {
                      EXPECT_EQ(TreeItem(d.m_list, length)->foreground(c).color(), QColor(196, 0, 0));
                      EXPECT_EQ(TreeItem(d.m_list, length)->background(c).color(), QColor(208, 208, 208));
                  }
                  // Ordinary rows have the lighter grey.
                  EXPECT_EQ(TreeItem(d.m_list, RowOf(d.m_list, 0x0010, 0x0010))->background(2).color(),
                            QColor(224, 224, 224));
                  // The "Patient" tab, chosen by the user.
                  qobject_cast<QTabBar*>(d.m_tab.GetWidget())->setCurrentIndex(1);
                  // The tab picks single tags and not whole groups: it shows an element of group
                  // 0008 but leaves out the length of group 0010.
                  EXPECT_GE(RowOf(d.m_list, 0x0008, 0x0050), 0);
                  EXPECT_EQ(RowOf(d.m_list, 0x0010, 0x0000), -1);
                  EXPECT_GE(RowOf(d.m_list, 0x0010, 0x0010), 0);
                  d.EndDialog(IDCANCEL);
              });
}

TEST(CDlgDicomHeader, CopyValueAndItsButton)
{
    CWinTestDriver driver;
    ShowOverNested(driver,
                   [&](CDlgDicomHeader& d)
                   {
                       // A file size of 0 hides the text instead of showing "0 KB".
                       EXPECT_FALSE(d.GetDlgItem(2059)->IsWindowVisible());
                       // A value of more than 8191 characters: its first 8188 and "...".
                       Choose(d.m_list, RowOf(d.m_list, 0x0029, 0x1013));
                       d.SendMessage(WM_COMMAND, 8190);
                       EXPECT_EQ(driver.clipboard.GetLength(), 8191);
                       EXPECT_EQ(driver.clipboard.Right(3), CString(u"..."));
                       Choose(d.m_list, RowOf(d.m_list, 0x0010, 0x0010));
                       d.SendMessage(WM_COMMAND, 8190);
                       // DICOM pads text values to an even length, so a trailing space is taken
                       // off before comparing.
                       EXPECT_EQ(Unpadded(driver.clipboard.ToUtf8()), PydicomValue("patient_name"));
                       // Copy Value follows the dictionary's VR of the clicked row.
                       d.OnClickList();
                       EXPECT_TRUE(d.GetDlgItem(8190)->IsWindowEnabled());
                       // This is palette lookup data, whose VR is binary, so there is no text to
                       // copy and the button goes off.
                       Choose(d.m_list, RowOf(d.m_list, 0x0028, 0x1201));
                       d.OnClickList();
                       EXPECT_FALSE(d.GetDlgItem(8190)->IsWindowEnabled());
                       // A group with an odd number is private and not in the standard dictionary;
                       // the button is on for this one.
                       Choose(d.m_list, RowOf(d.m_list, 0x0029, 0x1011));
                       d.OnClickList();
                       EXPECT_TRUE(d.GetDlgItem(8190)->IsWindowEnabled());
                       d.EndDialog(IDCANCEL);
                   });
}

// A double-click opens the viewer its VR calls for: sequences, bytes, numbers, or nothing.
TEST(CDlgDicomHeader, DoubleClickOpensViewers)
{
    CWinTestDriver driver;
    ShowOverNested(driver,
                   [&](CDlgDicomHeader& d)
                   {
                       // The answer must be queued before the double-click, because OnDblclkList
                       // does not return until the viewer has closed. An empty function queues
                       // nothing, so a viewer opening anyway would be counted as unanswered.
                       auto open = [&](unsigned g, unsigned e, std::function<void(CDialog&)> inner)
                       {
                           if (inner) driver.AnswerModal(std::move(inner));
                           Choose(d.m_list, RowOf(d.m_list, g, e));
                           d.OnDblclkList();
                       };
                       // Counts the answers that really ran. A viewer that never opened would
                       // otherwise go unnoticed, since the checks sit inside its answer.
                       int opened = 0;
                       open(0x0040, 0x0275,
                            [&](CDialog& s)
                            {
                                ++opened;
                                // The pointer cast gives null for another kind of dialog. The
                                // answers below cast to a reference, which throws instead.
                                auto* seq = dynamic_cast<CDlgSequence*>(&s);
                                ASSERT_NE(seq, nullptr);
                                EXPECT_EQ(seq->m_comboBlock.GetCount(), 3);
                                s.EndDialog(IDOK);
                            });
                       // Number of Frames has the VR IS, so it opens the number list, titled with
                       // that VR's full name.
                       open(0x0028, 0x0008,
                            [&](CDialog& n)
                            {
                                ++opened;
                                auto& numbers = dynamic_cast<MCDlgTagNumberSmall&>(n);
                                EXPECT_EQ(numbers.m_list.GetItemCount(), 1);
                                EXPECT_EQ(numbers.m_list.GetItemText(0, 0), CString(u"1"));
                                CString title;
                                numbers.GetTitle(title);
                                EXPECT_EQ(title, CString(u"Integer String"));
                                n.EndDialog(IDOK);
                            });
                       // An empty value still opens the hex viewer, with a null buffer and a size
                       // of 0.
                       open(0x0029, 0x1010,
                            [&](CDialog& h)
                            {
                                ++opened;
                                auto& hex = dynamic_cast<MCDlgHexEditor&>(h);
                                EXPECT_EQ(hex.m_pBuffer, nullptr);
                                EXPECT_EQ(h.GetDlgItem(3097)->GetWindowText(), CString(u"Size : 0"));
                                EXPECT_FALSE(h.GetDlgItem(3383)->IsWindowEnabled());
                                h.EndDialog(IDOK);
                            });
                       open(0x0029, 0x1012,
                            [&](CDialog& h)
                            {
                                ++opened;
                                EXPECT_EQ(dynamic_cast<MCDlgHexEditor&>(h).m_nBufferSize, 4u);
                                h.EndDialog(IDOK);
                            });
                       // A person's name has no viewer, so nothing may open.
                       open(0x0010, 0x0010, nullptr);
                       EXPECT_EQ(opened, 4);
                       EXPECT_EQ(driver.unansweredModals, 0);
                       d.EndDialog(IDCANCEL);
                   });
}

TEST(CDlgDicomHeader, OkPicksTheSelectedRowAndThePresetIsSelected)
{
    CWinTestDriver driver;
    auto header = LoadFixture(HeaderTestFiles().File("nested.dcm"));
    CDlgDicomHeader dlg(header.get(), 0);
    // Group and element work both ways: set before the dialog opens they preselect a row, and
    // after OK they hold the row that was picked.
    dlg.m_nGroup = 0x0010;
    dlg.m_nElement = 0x0020;
    ShowModal(driver, dlg,
              [&](CDlgDicomHeader& d)
              {
                  EXPECT_EQ(d.m_list.GetFirstSelected(), RowOf(d.m_list, 0x0010, 0x0020));
                  // The preset comes back on every refill that shows it.
                  qobject_cast<QTabBar*>(d.m_tab.GetWidget())->setCurrentIndex(1);
                  // Changing the tab fills the list anew, and the row number may differ, so it is
                  // looked up again.
                  EXPECT_EQ(d.m_list.GetFirstSelected(), RowOf(d.m_list, 0x0010, 0x0020));
                  d.SendMessage(WM_COMMAND, IDOK);
              });
    EXPECT_EQ(dlg.m_nGroup, 0x0010);
    EXPECT_EQ(dlg.m_nElement, 0x0020);
    EXPECT_EQ(Unpadded(dlg.m_strValue.ToUtf8()), "P-7");

    // With no preset and no row chosen, OK still returns IDOK. A caller can tell that nothing was
    // picked by the group of -1 and the empty value.
    CDlgDicomHeader none(header.get(), 0);
    EXPECT_EQ(ShowModal(driver, none, [](CDlgDicomHeader& d) { d.SendMessage(WM_COMMAND, IDOK); }), IDOK);
    EXPECT_EQ(none.m_nGroup, -1);
    EXPECT_TRUE(none.m_strValue.IsEmpty());
}

// The export proposes the file's name, replaces a read-only file through a new file that keeps its
// mode (the save dialog has asked before), and keeps the old one when writing fails.
TEST(CDlgDicomHeader, ExportReplacesThroughANewFile)
{
    CWinTestDriver driver;
    testsupport::TempDir dir;
    // The name has two dots on purpose: only the last suffix may be cut, so "image.001.dcm" gives
    // "image.001-Header.txt".
    const std::string source = dir.File("image.001.dcm");
    ASSERT_TRUE(testsupport::WriteWholeFile(
        source, testsupport::ReadWholeFile(HeaderTestFiles().File("nested.dcm"))));
    auto header = LoadFixture(source);
    const std::string target = dir.File("image.001-Header.txt");
    ASSERT_TRUE(testsupport::WriteWholeFile(target, "old"));
    chmod(target.c_str(), 0444);
    CDlgDicomHeader dlg(header.get(), 0);
    ShowModal(driver, dlg,
              [&](CDlgDicomHeader& d)
              {
                  // With no file name waiting, the save dialog is cancelled. The request is still
                  // recorded, so the proposal can be checked, and the old file must be untouched.
                  driver.fileAnswers = {};
                  d.SendMessage(WM_COMMAND, 8020);
                  ASSERT_EQ(driver.fileRequests.size(), 1u);
                  EXPECT_EQ(driver.fileRequests[0].proposed, CString(u"image.001-Header.txt"));
                  EXPECT_EQ(driver.fileRequests[0].initialFolder.ToUtf8(), dir.Path() + "/");
                  EXPECT_EQ(driver.fileRequests[0].filter, CString(u"Text Files (*.txt)|*.txt||"));
                  EXPECT_EQ(testsupport::ReadWholeFile(target), "old");

                  driver.fileAnswers = {CString::FromUtf8(target)};
                  driver.messageAnswers = {IDYES};
                  // Under this umask a new file would normally get 0644, so finding 0444
                  // afterwards shows that the mode was carried over from the file replaced. The
                  // umask belongs to the whole process and is put back straight after.
                  const mode_t mask = umask(022);
                  d.SendMessage(WM_COMMAND, 8020);
                  umask(mask);
                  struct stat st
                  {
                  };
                  ASSERT_EQ(stat(target.c_str(), &st), 0);
                  EXPECT_EQ(st.st_mode & 0777, 0444u); // the file replaced keeps its mode
                  // FF FE is the byte order mark of little-endian UTF-16.
                  EXPECT_EQ(testsupport::ReadWholeFile(target).substr(0, 2), "\xFF\xFE");

                  // A write that fails half-way: the old file stays and the user is told.
                  ASSERT_TRUE(testsupport::WriteWholeFile(target, std::string(3000, 'o')));
                  // Cleared so that the single message expected below can only come from the
                  // failing export.
                  driver.messages.clear();
                  driver.fileAnswers = {CString::FromUtf8(target)};
                  driver.messageAnswers = {IDYES};
                  rlimit before{};
                  getrlimit(RLIMIT_FSIZE, &before);
                  // A write beyond the size limit raises SIGXFSZ, which ends the process by
                  // default. Once it is ignored, the write fails with an error the export can
                  // handle.
                  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
                  rlimit small = before;
                  // Only the soft limit is lowered. The hard limit stays, since a process without
                  // privileges could not raise it again. The export is longer than 256 bytes, so
                  // it breaks off part-way.
                  small.rlim_cur = 256;
                  setrlimit(RLIMIT_FSIZE, &small);
                  d.SendMessage(WM_COMMAND, 8020);
                  // The limit holds for the whole process, so it is lifted before anything else is
                  // written.
                  setrlimit(RLIMIT_FSIZE, &before);
                  std::signal(SIGXFSZ, previous);
                  ASSERT_EQ(driver.messages.size(), 1u);
                  EXPECT_EQ(driver.messages[0].text, CString(u"The file could not be created"));
                  EXPECT_EQ(driver.messages[0].type, UINT(MB_OK | MB_ICONERROR));
                  // All 3000 bytes are still there, so the export did not write into the old file
                  // directly.
                  EXPECT_EQ(testsupport::ReadWholeFile(target), std::string(3000, 'o'));
                  d.EndDialog(IDCANCEL);
              });
}

TEST(CDlgDicomHeader, SeriesModeWorksOnACopyWithoutPixelData)
{
    CWinTestDriver driver;
    const std::string corpus = testsupport::PydicomTestFiles();
    if (corpus.empty()) GTEST_SKIP() << "no pydicom corpus";
    auto* file = new CDicomFile();
    ASSERT_TRUE(file->ReadFile(CStringA((corpus + "/CT_small.dcm").c_str()), false));
    CDicomSeries series(file, nullptr);
    // This constructor takes a help number and a series. The number comes back through helpShown
    // when the help command is sent below.
    CDlgDicomHeader dlg(132081, &series);
    EXPECT_TRUE(dlg.m_bOwnHeader);
    // The cast compares the file's CDicomHeader part with the dialog's header. They must differ,
    // since the dialog leaves out the pixel data and owns its copy.
    EXPECT_NE(dlg.m_pHeader, static_cast<CDicomHeader*>(file));
    ShowModal(driver, dlg,
              [&](CDlgDicomHeader& d)
              {
                  // 7FE0,0010 is the pixel data; the row for the patient's name shows that the
                  // rest was copied.
                  EXPECT_EQ(RowOf(d.m_list, 0x7FE0, 0x0010), -1);
                  EXPECT_GE(RowOf(d.m_list, 0x0010, 0x0010), 0);
                  EXPECT_FALSE(d.GetDlgItem(2059)->IsWindowVisible());
                  d.SendMessage(WM_COMMAND, 8000);
                  d.EndDialog(IDCANCEL);
              });
    ASSERT_EQ(driver.helpShown.size(), 1u);
    EXPECT_EQ(driver.helpShown[0].first, 132081u);
}

TEST(MCDlgViewDicomFile, ListsExportsAndOpensViewers)
{
    CWinTestDriver driver;
    MCDlgViewDicomFile without;
    // Without a series the dialog returns -1 and does not open, so no answer is queued for it.
    EXPECT_EQ(without.DoModal(), -1);

    auto* file = new CDicomFile();
    const std::string path = HeaderTestFiles().File("implicit.dcm");
    ASSERT_TRUE(file->ReadFile(CStringA(path.c_str()), false));
    CDicomSeries series(file, nullptr);
    MCDlgViewDicomFile dlg(&series, 77);
    const auto dump = DcmdumpTopLevel(path);
    EXPECT_EQ(ShowModal(driver, dlg,
                        [&](MCDlgViewDicomFile& d)
                        {
                            EXPECT_EQ(d.m_list.GetItemCount(), int(dump.size()));
                            CString title;
                            d.GetTitle(title);
                            EXPECT_EQ(title.ToUtf8(), "Implicit Test (" + path + ")");
                            // The private sequence of undefined length in an implicit VR set opens as one.
                            driver.AnswerModal(
                                [&](CDialog& s)
                                {
                                    // A reference cast throws if some other viewer opened, so a
                                    // wrong choice of viewer cannot pass.
                                    auto& seq = dynamic_cast<MCDlgViewSequence&>(s);
                                    EXPECT_EQ(seq.m_list.GetItemCount(), 1);
                                    // Only the first six characters are compared, which leaves
                                    // room for whatever follows the word in the cell.
                                    EXPECT_EQ(Cell(seq.m_list, 0, 5).substr(0, 6), "inside");
                                    s.SendMessage(WM_COMMAND, IDCANCEL);
                                });
                            const int row = RowOf(d.m_list, 0x0009, 0x1010);
                            ASSERT_GE(row, 0);
                            // FFFFFFFF stands for undefined length. Implicit VR files store no VR
                            // and a private tag has no standard entry, so the length is the sign
                            // in the element that it holds a sequence.
                            EXPECT_EQ(Cell(d.m_list, row, 4), "FFFFFFFF");
                            Choose(d.m_list, row);
                            d.OnDblclkList();
                            driver.fileAnswers = {
                                CString::FromUtf8(HeaderTestFiles().File("implicit-export.txt"))};
                            d.SendMessage(WM_COMMAND, 3383);
                            ASSERT_EQ(driver.fileRequests.size(), 1u);
                            // The proposal comes from the name of the opened file, while the
                            // answer queued above sends the export elsewhere.
                            EXPECT_EQ(driver.fileRequests[0].proposed, CString(u"implicit-Header.txt"));
                            d.SendMessage(WM_COMMAND, IDCANCEL);
                        }),
              IDCANCEL);
    // Both the sequence viewer and the dialog itself found their answers.
    EXPECT_EQ(driver.unansweredModals, 0);
    EXPECT_EQ(testsupport::ReadWholeFile(HeaderTestFiles().File("implicit-export.txt")).substr(0, 2),
              "\xFF\xFE");
}
