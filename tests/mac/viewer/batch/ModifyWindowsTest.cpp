// The UID and tag-value windows run on fixture folders, read back by pydicom; their controls driven
// offscreen.
#include "BatchFixtures.h"
#include "NSBatchModifyTagValue.h"
#include "NSBatchModifyUIDs.h"
#include "NSMacTestDriver.h"
#include "NSTagDictionary.h"
#include "NSTextField.h"
#include "UIDRootsScope.h"

#include <QAbstractButton>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace batchtest;
using Condition = BatchModifyWork::Condition;

namespace
{
// Two studies of one patient, each with two series of three files (Instance Numbers 3, 1, 2), one
// series in a folder of its own, and a waveform file.
void MakeStudies(const QString& folder)
{
    QStringList specs;
    const char* layout[][4] = {{"a", "1.5.1", "1.5.1.1", "p"},
                               {"a", "1.5.1", "1.5.1.2", "q"},
                               {"a", "1.5.2", "1.5.2.1", "r"},
                               {"b", "1.5.2", "1.5.2.2", "s"}};
    for (const auto& l : layout)
        for (int instance : {3, 1, 2})
            specs << QStringLiteral("%1/%2%3.dcm,name=DOE^JANE,id=7,study=%4,series=%5,instance=%3")
                         .arg(QLatin1String(l[0]), QLatin1String(l[3]))
                         .arg(instance)
                         .arg(QLatin1String(l[1]), QLatin1String(l[2]));
    specs << QStringLiteral("a/wave.dcm,waveform=1,study=1.5.1,series=1.5.1.9");
    Make(folder, specs);
}
} // namespace

// Files of one study and one series stay together under their new UIDs, which pydicom finds valid; the
// SOP Instance UIDs of a series run base.1 to base.3 by Instance Number; the waveform is not counted.
TEST(ModifyUIDsWindow, NewUIDsKeepStudiesAndSeriesTogether)
{
    UIDRootsScope roots;
    NSMacTestDriver driver;
    QTemporaryDir dir;
    MakeStudies(dir.path());
    NSBatchModifyUIDs window;
    window.setOptions({dir.path(), true, true, true});
    window.setChoice({true, true, true});
    window.onButtonModify();
    EXPECT_TRUE(window.lastSummary().startsWith(QStringLiteral("12 files were mofified in ")))
        << window.lastSummary().toStdString();
    EXPECT_EQ(driver.alerts.back().messageText, QStringLiteral("Batch Modify UIDs"));

    const QStringList outputs = FilesIn(dir.path(), QStringLiteral("*_mod.dcm"));
    ASSERT_EQ(outputs.size(), 12);
    const auto read = Uids(outputs + FilesIn(dir.path(), QStringLiteral("[pqrs]?.dcm")));
    std::map<std::string, const Read*> byPath;
    for (const Read& r : read)
        byPath[r.path] = &r;
    std::map<std::string, std::set<std::string>> newOfOldStudy, newOfOldSeries;
    std::map<std::string, std::set<std::string>> basesOfSeries;
    for (const QString& out : outputs)
    {
        const Read& o = *byPath.at(out.toStdString());
        QString src = out;
        src.replace(QStringLiteral("_mod.dcm"), QStringLiteral(".dcm"));
        const Read& s = *byPath.at(src.toStdString());
        EXPECT_TRUE(o.problems.isEmpty()) << o.path << ": " << o.problems.join(u';').toStdString();
        EXPECT_EQ(o.media, o.sop);
        newOfOldStudy[s.study].insert(o.study);
        newOfOldSeries[s.series].insert(o.series);
        EXPECT_TRUE(o.sop.ends_with("." + std::to_string(s.instance))) << o.sop;
        basesOfSeries[o.series].insert(o.sop.substr(0, o.sop.rfind('.')));
        EXPECT_TRUE(o.study.starts_with("1.2.826.0.1.3680043.77.3."));
        EXPECT_NE(o.sop, s.sop);
    }
    EXPECT_EQ(newOfOldStudy.size(), 2u);
    EXPECT_EQ(newOfOldSeries.size(), 4u);
    std::set<std::string> studies, series;
    for (const auto& [old, news] : newOfOldStudy)
    {
        EXPECT_EQ(news.size(), 1u) << old;
        studies.insert(*news.begin());
    }
    for (const auto& [old, news] : newOfOldSeries)
    {
        EXPECT_EQ(news.size(), 1u) << old;
        series.insert(*news.begin());
    }
    EXPECT_EQ(studies.size(), 2u);
    EXPECT_EQ(series.size(), 4u);
    for (const auto& [s, bases] : basesOfSeries)
        EXPECT_EQ(bases.size(), 1u) << s;
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/a/wave_mod.dcm")));
    EXPECT_EQ(window.processedFiles().split(QStringLiteral("\r\n")).size(), 12);
}

// In place, a write that fails keeps its source byte for byte and is one file fewer in the summary.
TEST(ModifyUIDsWindow, AFailedWriteInPlaceKeepsTheSource)
{
    NSMacTestDriver driver;
    QTemporaryDir dir;
    Make(dir.path(), {QStringLiteral("one.dcm,series=1.4.1"), QStringLiteral("two.dcm,series=1.4.1"),
                      QStringLiteral("three.dcm,series=1.4.1")});
    const QString victim = dir.path() + QStringLiteral("/two.dcm");
    const QByteArray before = FileBytes(victim), other = FileBytes(dir.path() + QStringLiteral("/one.dcm"));
    NSBatchModifyUIDs window;
    window.setOptions({dir.path(), true, false, false});
    window.setChoice({false, true, false});
    BatchFrame::setWriteFailureForTests([&](const std::string& path)
                                        { return path == victim.toStdString(); });
    window.onButtonModify();
    BatchFrame::setWriteFailureForTests({});
    EXPECT_TRUE(window.lastSummary().startsWith(QStringLiteral("2 files were mofified in ")));
    EXPECT_EQ(FileBytes(victim), before);
    EXPECT_NE(FileBytes(dir.path() + QStringLiteral("/one.dcm")), other);
    EXPECT_EQ(FilesIn(dir.path()).size(), 3);
    const auto read = Uids(FilesIn(dir.path()));
    std::set<std::string> series;
    for (const Read& r : read)
    {
        EXPECT_TRUE(r.problems.isEmpty()) << r.path << ": " << r.problems.join(u';').toStdString();
        series.insert(r.series);
    }
    // The two written files share their new Series UID; the kept one has its old.
    EXPECT_EQ(series.size(), 2u);
}

TEST(ModifyUIDsWindow, ModifyButtonFollowsTheBoxesAndTheCopiesExcludeEachOther)
{
    QTemporaryDir dir;
    NSBatchModifyUIDs window;
    ASSERT_NE(window.window(), nullptr);
    auto* modify = window.outlet<QAbstractButton>("buttonModify");
    auto* one = window.outlet<QAbstractButton>("checkCopySOPInstanceUID1");
    auto* two = window.outlet<QAbstractButton>("checkCopySOPInstanceUID2");
    ASSERT_TRUE(modify && one && two);
    EXPECT_FALSE(modify->isEnabled());
    window.setChoice({});
    window.setOptions({dir.path(), true, true, true});
    window.enableModifyButton();
    EXPECT_FALSE(modify->isEnabled());
    one->click();
    EXPECT_TRUE(modify->isEnabled());
    two->click();
    EXPECT_TRUE(two->isChecked());
    EXPECT_FALSE(one->isChecked());
    one->click();
    EXPECT_FALSE(two->isChecked());
    one->click();
    EXPECT_FALSE(modify->isEnabled());
}

// Patient's Name at every depth; the log lists every file read with its count; a write that fails in
// place keeps its source and does not count.
TEST(ModifyTagValueWindow, ReplacesAtDepthListsEveryFileAndCountsWrittenOnes)
{
    NSMacTestDriver driver;
    QTemporaryDir dir;
    Make(dir.path(),
         {QStringLiteral("deep.dcm,name=DOE^JOHN,nested=DOE^JOHN"), QStringLiteral("top.dcm,name=DOE^JOHN"),
          QStringLiteral("other.dcm,name=ROE^RICHARD"), QStringLiteral("kept.dcm,name=DOE^JOHN")});
    const QString victim = dir.path() + QStringLiteral("/kept.dcm");
    const QByteArray before = FileBytes(victim);
    NSBatchModifyTagValue window;
    window.setOptions({dir.path(), true, false, false});
    window.setChoice({QStringLiteral("0010"), QStringLiteral("10"), QStringLiteral("ANONYMOUS"),
                      QStringLiteral("DOE^JOHN"), Condition::TheValue});
    BatchFrame::setWriteFailureForTests([&](const std::string& path)
                                        { return path == victim.toStdString(); });
    window.onButtonModify();
    BatchFrame::setWriteFailureForTests({});
    EXPECT_TRUE(window.lastSummary().startsWith(QStringLiteral("2 files were mofified in ")));
    EXPECT_EQ(driver.alerts.back().messageText, QStringLiteral("Batch Modify Tag Value"));
    QStringList lines = window.processedFiles().split(QStringLiteral("\r\n"));
    lines.sort();
    EXPECT_EQ(lines, QStringList({dir.path() + "/deep.dcm (3 occurrences replaced)",
                                  dir.path() + "/kept.dcm (1 occurrence replaced)",
                                  dir.path() + "/other.dcm (0 occurrence replaced)",
                                  dir.path() + "/top.dcm (1 occurrence replaced)"}))
        << window.processedFiles().toStdString();
    EXPECT_EQ(Values(dir.path() + "/deep.dcm", "00100010"),
              QStringList({QStringLiteral("ANONYMOUS "), QStringLiteral("ANONYMOUS "),
                           QStringLiteral("ANONYMOUS ")}));
    EXPECT_EQ(Values(dir.path() + "/other.dcm", "00100010"), QStringList({QStringLiteral("ROE^RICHARD ")}));
    EXPECT_EQ(FileBytes(victim), before);
}

// A group or element without a hexadecimal digit stops the run with a message; an empty one does
// nothing at all.
TEST(ModifyTagValueWindow, GroupOrElementWithoutHexDigitStopsTheRun)
{
    NSMacTestDriver driver;
    QTemporaryDir dir;
    Make(dir.path(), {QStringLiteral("a.dcm,modality=CT")});
    const QByteArray before = FileBytes(dir.path() + "/a.dcm");
    NSBatchModifyTagValue window;
    window.setOptions({dir.path(), true, false, false});
    window.setChoice(
        {QStringLiteral("8"), QStringLiteral(""), QStringLiteral("MR"), QString(), Condition::AnyValue});
    window.onButtonModify();
    EXPECT_TRUE(driver.alerts.empty());
    window.setChoice(
        {QStringLiteral("zz"), QStringLiteral("60"), QStringLiteral("MR"), QString(), Condition::AnyValue});
    window.onButtonModify();
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts.front().messageText,
              QStringLiteral("The group and the element must be hexadecimal numbers (0 to 9 and A to F)!"));
    EXPECT_TRUE(window.processedFiles().isEmpty());
    EXPECT_EQ(FileBytes(dir.path() + "/a.dcm"), before);
}

// Typing filters the number fields, the radio buttons exclude each other and govern the old value's
// field, and From List writes the chosen element without leading zeros.
TEST(ModifyTagValueWindow, FieldsRadiosAndFromList)
{
    NSMacTestDriver driver;
    QTemporaryDir dir;
    NSBatchModifyTagValue window;
    ASSERT_NE(window.window(), nullptr);
    auto* group = window.outlet<NSTextField>("textFieldGroup");
    auto* element = window.outlet<NSTextField>("textFieldElement");
    auto* old = window.outlet<NSTextField>("textFieldOldValue");
    auto* modify = window.outlet<QAbstractButton>("buttonModify");
    ASSERT_TRUE(group && element && old && modify);
    EXPECT_FALSE(old->isEnabled());
    EXPECT_FALSE(modify->isEnabled());

    group->typeStringValue(QStringLiteral("00x8"));
    EXPECT_EQ(group->stringValue(), QStringLiteral("008"));
    element->typeStringValue(QStringLiteral("zz"));
    EXPECT_EQ(element->stringValue(), QStringLiteral("zz"));
    EXPECT_FALSE(modify->isEnabled()); // no folder yet
    window.setOptions({dir.path(), true, true, true});
    window.enableModifyButton();
    EXPECT_TRUE(modify->isEnabled());

    window.outlet<QAbstractButton>("radioIfHasTheValue")->click();
    EXPECT_TRUE(old->isEnabled());
    EXPECT_FALSE(window.outlet<QAbstractButton>("radioIfHasNoValue")->isChecked());
    EXPECT_EQ(window.choice().condition, Condition::TheValue);
    window.outlet<QAbstractButton>("radioIfHasAnyValue")->click();
    EXPECT_FALSE(old->isEnabled());
    EXPECT_FALSE(window.outlet<QAbstractButton>("radioIfHasTheValue")->isChecked());
    EXPECT_EQ(window.choice().condition, Condition::AnyValue);

    driver.answerModal(
        [&](QWidget* w)
        {
            auto* panel = dynamic_cast<NSTagDictionary*>(NSWindowController::controllerOfWindow(w));
            ASSERT_NE(panel, nullptr);
            panel->setSelectedGroup_andElement(0x0008, 0x0018);
            panel->buttonOK();
        });
    window.onButtonFromList();
    EXPECT_EQ(group->stringValue(), QStringLiteral("8"));
    EXPECT_EQ(element->stringValue(), QStringLiteral("18"));

    driver.answerModal(
        [&](QWidget* w)
        {
            auto* panel = dynamic_cast<NSTagDictionary*>(NSWindowController::controllerOfWindow(w));
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(panel->getGroup(), 0x0008);
            EXPECT_EQ(panel->getElement(), 0x0018);
            panel->buttonCancel();
        });
    window.onButtonFromList();
    EXPECT_EQ(group->stringValue(), QStringLiteral("8"));
    EXPECT_EQ(driver.unansweredModals, 0);
}
