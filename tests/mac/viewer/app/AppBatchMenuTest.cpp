// The Batch menu: every item is enabled, opens the window of its class modally with its action button
// waiting for a folder, and returns once the window is closed, by its Close button or its close box.
#include "AppTestSupport.h"

#include <QPushButton>
#include <QWidget>
#include <vector>

using apptest::MenuItem;
using apptest::Shell;

namespace
{
struct BatchItem
{
    NSInteger tag;
    const char* windowClass;
    const char* actionButton;
};

// In the menu's order.
const BatchItem kBatchItems[] = {
    {11010, "NSBatchConvertToUncompressedDICOM", "buttonConvert"},
    {11020, "NSBatchConvertToCompressedDICOM", "buttonConvert"},
    {11030, "NSBatchConvertNEMA2ToDICOM3", "buttonConvert"},
    {11040, "NSBatchConvertDICOM3ToNEMA2", "buttonConvert"},
    {11050, "NSBatchConvertDICOMToImage", "buttonConvert"},
    {11060, "NSBatchConvertDICOMToVideo", "buttonConvert"},
    {11070, "NSBatchConvertVideoToDICOM", "buttonConvert"},
    {11080, "NSBatchConvertImagesToDICOM", "buttonConvert"},
    {11090, "NSBatchExportDICOMHeaders", "buttonExport"},
    {11100, "NSBatchExportDICOMFramesAsFiles", "buttonExport"},
    {11110, "NSBatchAnonymize", "buttonAnonymize"},
    {11120, "NSBatchModifyUIDs", "buttonModify"},
    {11130, "NSBatchModifyTagValue", "buttonModify"},
    {11140, "NSBatchModifyDICOMFiles", "buttonModify"},
    {11150, "NSSearchForFiles", "buttonSearch"},
    {11160, "NSSearchForTags", "buttonSearch"},
};
} // namespace

TEST(AppBatchMenu, EachItemOpensItsWindowUntilItCloses)
{
    apptest::LaunchedShell shell;
    // The table covers the whole menu.
    NSMenuItem* batch = NSApp->mainMenu()->itemWithTitle(QStringLiteral("Batch"));
    ASSERT_TRUE(batch && batch->submenu());
    std::vector<NSInteger> menuTags, tableTags;
    for (NSInteger i = 0; i < batch->submenu()->numberOfItems(); ++i)
        if (NSMenuItem* item = batch->submenu()->itemAtIndex(i); item && !item->action().isEmpty())
            menuTags.push_back(item->tag());
    for (const BatchItem& b : kBatchItems)
        tableTags.push_back(b.tag);
    EXPECT_EQ(menuTags, tableTags);
    EXPECT_EQ(menuTags.size(), 16u);

    bool closeBox = false;
    for (const BatchItem& b : kBatchItems)
    {
        SCOPED_TRACE(b.windowClass);
        NSMenuItem* item = MenuItem({"Batch"}, b.tag);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(shell.delegate.validateMenuItem(item));
        QString shown;
        bool actionWaits = false;
        // Alternate items close by the close box, the others by the Close button: both end the run.
        closeBox = !closeBox;
        shell.driver.answerModal(
            [&](QWidget* w)
            {
                shown = w->objectName();
                const auto* action = w->findChild<QPushButton*>(QString::fromLatin1(b.actionButton));
                actionWaits = action && !action->isEnabled();
                if (closeBox)
                    w->close();
                else
                    w->findChild<QPushButton*>(QStringLiteral("buttonClose"))->click();
            });
        EXPECT_TRUE(item->sendAction());
        EXPECT_EQ(shown, QString::fromLatin1(b.windowClass));
        EXPECT_TRUE(actionWaits);
        EXPECT_TRUE(shell.driver.alerts.empty());
    }
}
