// The File menu's save, merge, split and copy items reach their commands with the document's series
// and scope: each item shows its own first panel or question, and the copies write the files of their
// scope (plain) or stop at the anonymizing check (anonymised, every attribute switch off).
#include "AppTestSupport.h"

#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "NSMenu.h"
#include "NSUserOptions.h"
#include "files/FilesTestSupport.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <gtest/gtest.h>

namespace
{
using apptest::MenuItem;

// The copied images under a folder (the DICOMDIR left out).
int CopiedFiles(const QString& folder)
{
    int count = 0;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        if (QFileInfo(it.next()).fileName() != QStringLiteral("DICOMDIR")) ++count;
    return count;
}
} // namespace

TEST(AppFiles, FileMenuItemsReachTheirCommandsWithTheirScope)
{
    std::array<unsigned char, kAnonOptionCount> saved{};
    std::copy(std::begin(g_uAnonOptions), std::end(g_uAnonOptions), saved.begin());
    apptest::LaunchedShell shell;
    std::fill(std::begin(g_uAnonOptions), std::begin(g_uAnonOptions) + 36, 0);
    DICOMDocument* doc = shell.delegate.getDocument();

    // Series 0: two files of one series; 1: the same patient's other study; 2: a two-frame file of the
    // first study; 3: another patient.
    QTemporaryDir src;
    const QStringList me = {"name=Doe^Jane", "id=7"};
    const struct
    {
        QStringList files, options;
    } opened[] = {
        {{"a1.dcm", "a2.dcm"}, me + QStringList{"series=1.2.3.4.5.1", "stdate=20200101"}},
        {{"b.dcm"}, me + QStringList{"series=1.2.3.4.5.2", "stdate=20210101", "study=1.2.3.9"}},
        {{"m.dcm"}, me + QStringList{"series=1.2.3.4.5.3", "stdate=20200101", "frames=2"}},
        {{"o.dcm"}, {"name=Roe^Rick", "id=8", "series=1.2.3.4.5.4", "study=1.2.3.8"}},
    };
    for (const auto& o : opened)
    {
        QStringList paths;
        for (const QString& name : o.files)
        {
            paths << src.filePath(name);
            WriteImage(paths.back(), o.options);
        }
        doc->addSeries(new DICOMSeries(ReadSeries(paths).release()));
    }
    ASSERT_EQ(doc->getSeriesCount(), 4u);

    const QStringList file = {"File"}, copy = {"File", "Copy To Folder"}, exportMenu = {"File", "Export"},
                      anonymize = {"File", "Anonymize And Copy To Folder"};
    enum Shows
    {
        SavePanel,   // a save panel for DICOM files, cancelled
        Overwrite,   // the overwrite question, answered NO
        SplitFolder, // the split's folder chooser, cancelled
        Copies,      // the copies' folder chooser; `copied` images written
        NothingToDo, // the same chooser, then the anonymizing check stops the command
        ChooseSeries, // the series choice of the selected-series merge, closed
    };
    const struct
    {
        QStringList menu;
        NSInteger tag;
        int active;
        Shows shows;
        int copied;
    } cases[] = {
        {file, 1050, 0, SavePanel, 0},        {file, 1051, 0, SavePanel, 0},
        {file, 1052, 0, Overwrite, 0},        {file, 1053, 0, Overwrite, 0},
        {file, 1054, 0, Overwrite, 0},        {file, 1055, 0, Overwrite, 0},
        {file, 1056, 0, SavePanel, 0},        {file, 1057, 2, SplitFolder, 0},
        {copy, 1060, 0, Copies, 1},           {copy, 1061, 0, Copies, 2},
        {copy, 1062, 0, Copies, 3},           {copy, 1063, 0, Copies, 4},
        {copy, 1064, 0, Copies, 5},           {anonymize, 1060, 0, NothingToDo, 0},
        {anonymize, 1061, 0, NothingToDo, 0}, {anonymize, 1062, 0, NothingToDo, 0},
        {anonymize, 1063, 0, NothingToDo, 0}, {anonymize, 1064, 0, NothingToDo, 0},
        {exportMenu, 1089, 0, ChooseSeries, 0},
    };
    for (const auto& c : cases)
    {
        const std::string what =
            (c.menu.join(QStringLiteral(" > ")) + QStringLiteral(" %1").arg(c.tag)).toStdString();
        doc->setActiveSeries(c.active);
        ASSERT_EQ(doc->getActiveSeries(), c.active) << what;
        NSMenuItem* item = MenuItem(c.menu, c.tag);
        ASSERT_NE(item, nullptr) << what;
        QTemporaryDir dest;
        shell.driver.panels.clear();
        shell.driver.alerts.clear();
        bool choiceShown = false;
        if (c.shows == Copies || c.shows == NothingToDo)
            shell.driver.panelAnswers.push_back(QStringList{dest.path()});
        else if (c.shows == Overwrite)
            shell.driver.alertAnswers.push_back(1001);
        else if (c.shows == ChooseSeries)
            shell.driver.answerModal(
                [&choiceShown](QWidget* w)
                {
                    choiceShown = w->findChild<QWidget*>(QStringLiteral("buttonSelectAll")) != nullptr;
                    w->close();
                });
        else
            shell.driver.panelAnswers.push_back(std::nullopt);

        EXPECT_TRUE(item->sendAction()) << what;
        EXPECT_TRUE(shell.driver.panelAnswers.empty() && shell.driver.alertAnswers.empty()) << what;
        switch (c.shows)
        {
        case SavePanel:
            ASSERT_EQ(shell.driver.panels.size(), 1u) << what;
            EXPECT_FALSE(shell.driver.panels[0].open) << what;
            EXPECT_EQ(shell.driver.panels[0].allowedFileTypes, QStringList{"dcm"}) << what;
            EXPECT_TRUE(shell.driver.alerts.empty()) << what;
            break;
        case Overwrite:
            EXPECT_TRUE(shell.driver.panels.empty()) << what;
            ASSERT_EQ(shell.driver.alerts.size(), 1u) << what;
            EXPECT_EQ(shell.driver.alerts[0].messageText, "ATTENTION") << what;
            break;
        case ChooseSeries:
            EXPECT_TRUE(choiceShown) << what;
            EXPECT_TRUE(shell.driver.panels.empty() && shell.driver.alerts.empty()) << what;
            break;
        case SplitFolder:
        case Copies:
        case NothingToDo:
            ASSERT_EQ(shell.driver.panels.size(), 1u) << what;
            EXPECT_TRUE(shell.driver.panels[0].open) << what;
            EXPECT_EQ(shell.driver.panels[0].title,
                      c.shows == SplitFolder ? "Select Folder" : "Select Destination Folder")
                << what;
            EXPECT_EQ(CopiedFiles(dest.path()), c.copied) << what;
            if (c.shows == NothingToDo)
            {
                ASSERT_EQ(shell.driver.alerts.size(), 1u) << what;
                EXPECT_EQ(shell.driver.alerts[0].messageText,
                          "Nothing to do.\nPlease check the anonymizing options")
                    << what;
            }
            break;
        }
    }
    EXPECT_EQ(shell.driver.unansweredModals, 0);
    std::copy(saved.begin(), saved.end(), std::begin(g_uAnonOptions));
}
