// The file hex editor and the recent-file list it shares with the file hex viewer.
#include "MacTestSupport.h"
#include "NSComboBox.h"
#include "NSHexRecentFiles.h"

namespace
{
QStringList StoredList()
{
    QStringList list;
    if (const auto stored =
            NSUserDefaults::standardUserDefaults().arrayForKey(QStringLiteral("File HEX Editor Files")))
        for (const QJsonValue& v : *stored)
            list << v.toString();
    return list;
}
} // namespace

TEST(FileHexEditor, RecentFilesPersistOncePerPathInOrder)
{
    MacHomeScope home;
    QStringList list = NSHexRecentFiles::load();
    EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(NSHexRecentFiles::add(list, QStringLiteral("/data/b.dcm")));
    EXPECT_TRUE(NSHexRecentFiles::add(list, QStringLiteral("/data/a.bin")));
    EXPECT_FALSE(NSHexRecentFiles::add(list, QStringLiteral("/data/b.dcm")));
    EXPECT_FALSE(NSHexRecentFiles::add(list, QString()));
    // A later run reads the file the defaults were written to.
    NSUserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(StoredList(), (QStringList{QStringLiteral("/data/b.dcm"), QStringLiteral("/data/a.bin")}));
    QFile file(NSUserDefaults::standardPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("File HEX Editor Files"));
    list = NSHexRecentFiles::load();
    EXPECT_EQ(list.size(), 2);
    NSComboBox combo;
    NSHexRecentFiles::fill(&combo, list);
    ASSERT_EQ(combo.numberOfItems(), 2);
    EXPECT_EQ(combo.itemObjectValueAtIndex(1), QStringLiteral("/data/a.bin"));
}
