// Colour wells from a .ui file with the shared colour panel the driver picks in, and the font families
// against fc-list.
#include "BundleUi.h"
#include "MacTestSupport.h"
#include "NSBundle.h"
#include "NSColorPanel.h"
#include "NSColorWell.h"
#include "NSFontManager.h"
#include "NSMacTestDriver.h"
#include "NSNib.h"

#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

TEST(NSColorWellTest, OnlyTheActiveWellTakesThePanelsPicks)
{
    QTemporaryDir bundle;
    ASSERT_TRUE(InstallBundleUi(bundle, QStringLiteral("WellProbe"), R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><class>WellProbe</class>
<widget class="QWidget" name="WellProbe">
 <layout class="QVBoxLayout" name="layout">
  <item><widget class="NSColorWell" name="wellA"/></item>
  <item><widget class="NSColorWell" name="wellB"/></item>
 </layout>
</widget>
<customwidgets><customwidget><class>NSColorWell</class><extends>QAbstractButton</extends></customwidget></customwidgets>
</ui>)"));
    std::unique_ptr<QWidget> window(NSNib::instantiate(QStringLiteral("WellProbe")));
    NSBundle::setMainBundlePath(QString());
    ASSERT_NE(window, nullptr);
    auto* a = dynamic_cast<NSColorWell*>(window->findChild<QWidget*>(QStringLiteral("wellA")));
    auto* b = dynamic_cast<NSColorWell*>(window->findChild<QWidget*>(QStringLiteral("wellB")));
    ASSERT_TRUE(a && b);
    int actionsA = 0, actionsB = 0;
    a->setAction([&] { ++actionsA; });
    b->setAction([&] { ++actionsB; });

    const NSColor blue = NSColor::colorWithCalibratedRed_green_blue_alpha(0, 0, 1, 1);
    a->setColor(blue); // by program: no action, no panel
    EXPECT_EQ(actionsA, 0);
    EXPECT_EQ(a->color(), blue);

    NSMacTestDriver driver;
    NSMacTestDriver::click(a);
    NSColorPanel& panel = NSColorPanel::sharedColorPanel();
    EXPECT_TRUE(a->isActive());
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.color(), blue); // the panel opens on the well's colour
    const NSColor half = NSColor::colorWithCalibratedRed_green_blue_alpha(0.5, 0.25, 1, 1);
    NSMacTestDriver::pickColor(half);
    EXPECT_EQ(a->color(), half); // full precision, not the chooser's steps
    EXPECT_EQ(actionsA, 1);

    // Activating the other well releases the first.
    NSMacTestDriver::click(b);
    EXPECT_FALSE(a->isActive());
    EXPECT_TRUE(b->isActive());
    EXPECT_EQ(panel.color(), NSColor::whiteColor());
    // A pick in the chooser window itself reaches the active well too.
    auto* chooser = qobject_cast<QColorDialog*>(panel.window());
    ASSERT_NE(chooser, nullptr);
    chooser->setCurrentColor(QColor(255, 0, 0));
    EXPECT_EQ(b->color(), NSColor::colorWithCalibratedRed_green_blue_alpha(1, 0, 0, 1));
    EXPECT_EQ(actionsB, 1);
    EXPECT_EQ(a->color(), half);

    // A second click lets go; then picks reach no well.
    NSMacTestDriver::click(b);
    EXPECT_FALSE(b->isActive());
    NSMacTestDriver::pickColor(blue);
    EXPECT_EQ(actionsB, 1);
    EXPECT_EQ(b->color(), NSColor::colorWithCalibratedRed_green_blue_alpha(1, 0, 0, 1));

    // A well that goes while active leaves the panel with none.
    NSMacTestDriver::click(a);
    window.reset();
    EXPECT_EQ(panel.activeWell(), nullptr);
    NSMacTestDriver::pickColor(half);
    panel.orderOut();
    EXPECT_FALSE(panel.isVisible());
}

TEST(NSFontManagerTest, FamiliesAreFcListsFamiliesOnce)
{
    if (QStandardPaths::findExecutable(QStringLiteral("fc-list")).isEmpty()) GTEST_SKIP() << "no fc-list";
    QStringList expected = FcListFamilies();
    expected.sort(Qt::CaseSensitive);
    const QStringList families = NSFontManager::sharedFontManager().availableFontFamilies();
    EXPECT_EQ(families, expected);
    EXPECT_TRUE(families.contains(QStringLiteral("DejaVu Sans")));
    EXPECT_TRUE(families.contains(QStringLiteral("Liberation Sans")));
}
