/*
 * Sets the process-wide network settings and reads them back, starting with their defaults, which
 * hold only as long as no earlier code in the process has changed them. Folder paths are the main
 * concern, because the setters and getters differ in how they treat a trailing slash.
 */
#include "DicomNetSettings.h"
#include "NetTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

TEST(NetSettings, FoldersDefaultsAndMutexes)
{
    EXPECT_EQ(DNL_GetIPAddress(), "127.0.0.1");
    EXPECT_TRUE(DNL_GetAcceptCompressed());
    EXPECT_EQ(DNL_GetCompressedUSFileQuality(), 95);
    EXPECT_EQ(g_nMaxJobs, 2);
    EXPECT_EQ(g_nTimeOut, 60);

    DNL_SetLogFolder("");
    EXPECT_EQ(DNL_GetLogFolder(), "/");
    const std::string dir = nettest::MakeTempDir();
    const CStringA logs = CStringA((dir + "/logs").c_str());
    DNL_SetLogFolder(logs);
    EXPECT_EQ(DNL_GetLogFolder(), logs + "/");
    struct stat st{};
    EXPECT_EQ(stat(logs, &st), 0); // the getter made it
    // A slash that is already there is not doubled.
    DNL_SetLogFolder(logs + "/");
    EXPECT_EQ(DNL_GetLogFolder(), logs + "/");

    DNL_InitDBase("study.db", "/images");
    EXPECT_EQ(DNL_GetImageFolder(), "/images/");
    // Unlike DNL_InitDBase just above, this setter leaves the path without a slash.
    DNL_SetImageFolder("/images");
    EXPECT_EQ(DNL_GetImageFolder(), "/images");

    std::vector<CStringA> backups = {"/a", "/b/"};
    DNL_SetBackupFolders(backups);
    // The stale entry shows that the getter replaces the list instead of appending to it.
    std::vector<CStringA> got = {"stale"};
    DNL_GetBackupFolders(got);
    EXPECT_EQ(got, (std::vector<CStringA>{"/a/", "/b/"}));

    _ROUTINGRULE rule{};
    strcpy(rule.m_szSourceAETitle, "*ANY*");
    strcpy(rule.m_szDestinationAETitle, "PACS");
    rule.m_nEnabled = 1;
    std::vector<_ROUTINGRULE> rules = {rule};
    DNL_SetRutingRules(rules);
    ASSERT_EQ(DNL_GetRutingRules().size(), 1u);
    EXPECT_STREQ(DNL_GetRutingRules()[0].m_szDestinationAETitle, "PACS");

    for (HANDLE m : {g_hServiceMutex, g_hServiceDataMutex, g_hServerMutex, g_hNetJobMutex, g_hDicomdirMutex,
                     g_hServiceIDMutex, g_hMessageIDMutex, g_hSQLMutex})
    {
        // Each lock ends with its pass, so no two are held together.
        ASSERT_NE(m, nullptr);
        CMutexLock lock(m);
    }
    nettest::RemoveTree(dir);
}
