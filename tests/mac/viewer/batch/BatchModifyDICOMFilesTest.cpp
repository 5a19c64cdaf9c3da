// The modify-by-template window on fixture folders: the run with its overwrite question, the template
// paths kept in the defaults, and a write that fails in place.
#include "BatchTestSupport.h"
#include "MacTestSupport.h"
#include "NSBatchModifyDICOMFiles.h"
#include "NSMacTestDriver.h"
#include "TemplateTestSupport.h"
#include "NSUserDefaults.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QProcess>
#include <QTemporaryDir>
#include <set>

namespace
{
std::string Pydicom(const std::string& path, const char* keyword)
{
    return RunPython("import sys,pydicom\nprint(pydicom.dcmread(sys.argv[1]).get('" + std::string(keyword) +
                         "'))",
                     QString::fromStdString(path));
}

class BatchModifyDICOMFilesTest : public ::testing::Test
{
  protected:
    std::string ct(const QString& name)
    {
        const QString path = dir.filePath(name);
        TemplateFixture({QStringLiteral("ct"), path});
        return path.toStdString();
    }
    QString kdt(const QString& name, const QStringList& elements)
    {
        const QString path = home.path() + QLatin1Char('/') + name;
        TemplateFixture(QStringList{QStringLiteral("kdt"), path} + elements);
        return path;
    }
    MacHomeScope home;
    NSMacTestDriver driver;
    QTemporaryDir dir;
};
} // namespace

// In place with the question on: "No" keeps the first file as it was, yet it uses up its number; "Yes To
// All" numbers the others by their place in the scan.
TEST_F(BatchModifyDICOMFilesTest, InPlaceRunNumbersFilesByScanPlaceAndSkipsWhatTheUserRefuses)
{
    std::vector<std::string> files{ct(QStringLiteral("a.dcm")), ct(QStringLiteral("b.dcm")),
                                   ct(QStringLiteral("c.dcm"))};
    std::map<std::string, QByteArray> before;
    for (const std::string& f : files)
        before[f] = ReadAll(f);
    NSBatchModifyDICOMFiles window;
    ASSERT_TRUE(window.loadTemplate(NSBatchModifyDICOMFiles::kModify,
                                    kdt(QStringLiteral("m.kdt"), {QStringLiteral("0008,0018=UI:1.2.3")})));
    window.setSlotOptions(NSBatchModifyDICOMFiles::kModify, true, false);
    window.setOptions(BatchOptions{dir.path(), true, true, false});
    driver.alertAnswers = {1002, 1001};
    window.onButtonModify();

    EXPECT_TRUE(window.lastSummary().startsWith(QStringLiteral("2 files were mofified in ")));
    std::set<std::string> uids;
    int untouched = 0;
    for (const std::string& f : files)
    {
        if (ReadAll(f) == before[f])
            ++untouched;
        else
            uids.insert(Pydicom(f, "SOPInstanceUID"));
    }
    EXPECT_EQ(untouched, 1);
    EXPECT_EQ(uids, (std::set<std::string>{"1.2.3.2", "1.2.3.3"}));
}

// A write that fails in place leaves that source byte for byte and the summary one file fewer.
TEST_F(BatchModifyDICOMFilesTest, AnInjectedWriteFailureInPlaceKeepsTheSource)
{
    const std::string a = ct(QStringLiteral("a.dcm")), b = ct(QStringLiteral("b.dcm"));
    const QByteArray keptB = ReadAll(b);
    NSBatchModifyDICOMFiles window;
    ASSERT_TRUE(window.loadTemplate(NSBatchModifyDICOMFiles::kInsert,
                                    kdt(QStringLiteral("i.kdt"), {QStringLiteral("0008,1030=LO:CHANGED")})));
    window.setSlotOptions(NSBatchModifyDICOMFiles::kInsert, true, false);
    window.setOptions(BatchOptions{dir.path(), true, false, false});
    BatchFrame::setWriteFailureForTests([&](const std::string& path) { return path == b; });
    window.onButtonModify();
    BatchFrame::setWriteFailureForTests({});
    EXPECT_EQ(ReadAll(b), keptB);
    EXPECT_EQ(Pydicom(a, "StudyDescription"), "CHANGED");
    EXPECT_TRUE(window.lastSummary().startsWith(QStringLiteral("1 files were mofified in ")));
}

// The three paths live in the defaults: exactly three entries load, any other count loads nothing; a path
// that no longer reads leaves its slot empty; Close saves the paths back.
TEST_F(BatchModifyDICOMFilesTest, TemplatePathsAreKeptInTheDefaults)
{
    const QString good = kdt(QStringLiteral("g.kdt"), {QStringLiteral("0010,0010=PN:X")});
    const QString gone = home.path() + QStringLiteral("/gone.kdt");
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    for (const QJsonArray& stored : {QJsonArray{good, good}, QJsonArray{good, good, good, good}})
    {
        defaults.setObject_forKey(stored, QStringLiteral("Batch Modify Templates"));
        NSBatchModifyDICOMFiles window;
        window.loadSavedTemplates();
        for (auto slot : {NSBatchModifyDICOMFiles::kInsert, NSBatchModifyDICOMFiles::kModify,
                          NSBatchModifyDICOMFiles::kDelete})
            EXPECT_TRUE(window.templatePath(slot).isEmpty()) << stored.size();
    }
    defaults.setObject_forKey(QJsonArray{good, gone, QString()}, QStringLiteral("Batch Modify Templates"));
    NSBatchModifyDICOMFiles window;
    window.loadSavedTemplates();
    EXPECT_EQ(window.templatePath(NSBatchModifyDICOMFiles::kInsert), good);
    EXPECT_TRUE(window.templatePath(NSBatchModifyDICOMFiles::kModify).isEmpty());
    EXPECT_TRUE(driver.alerts.empty());

    window.clearTemplate(NSBatchModifyDICOMFiles::kInsert);
    ASSERT_TRUE(window.loadTemplate(NSBatchModifyDICOMFiles::kDelete, good));
    EXPECT_FALSE(window.loadTemplate(NSBatchModifyDICOMFiles::kModify, gone));
    window.onButtonClose();
    EXPECT_EQ(defaults.arrayForKey(QStringLiteral("Batch Modify Templates")),
              (QJsonArray{QString(), QString(), good}));
}

// The loaded window shows the saved slots and enables each slot's controls by what it holds and by its box.
TEST_F(BatchModifyDICOMFilesTest, TheLoadedWindowEnablesSlotControlsByContentAndBox)
{
    const QString good = kdt(QStringLiteral("g.kdt"), {QStringLiteral("0010,0010=PN:X")});
    NSUserDefaults::standardUserDefaults().setObject_forKey(QJsonArray{good, QString(), QString()},
                                                            QStringLiteral("Batch Modify Templates"));
    NSBatchModifyDICOMFiles window;
    ASSERT_NE(window.window(), nullptr);
    EXPECT_EQ(window.outlet<QLineEdit>("textFieldInsertTemplate")->text(), good);
    EXPECT_TRUE(window.outlet<QPushButton>("buttonClearInsertTemplate")->isEnabled());
    EXPECT_TRUE(window.outlet<QCheckBox>("checkModifyTagIfExists")->isEnabled());
    EXPECT_FALSE(window.outlet<QPushButton>("buttonClearModifyTemplate")->isEnabled());
    EXPECT_FALSE(window.outlet<QCheckBox>("checkInsertTagIfNotExists")->isEnabled());
    EXPECT_FALSE(window.outlet<QPushButton>("buttonModify")->isEnabled());

    auto* deleteBox = window.outlet<QCheckBox>("checkDeleteEnable");
    deleteBox->setChecked(true);
    EXPECT_TRUE(window.outlet<QPushButton>("buttonSelectDeleteTemplate")->isEnabled());
    deleteBox->setChecked(false);
    EXPECT_FALSE(window.outlet<QPushButton>("buttonSelectDeleteTemplate")->isEnabled());
    EXPECT_FALSE(window.outlet<QLineEdit>("textFieldDeleteTemplate")->isEnabled());

    window.outlet<QPushButton>("buttonClearInsertTemplate")->click();
    EXPECT_TRUE(window.outlet<QLineEdit>("textFieldInsertTemplate")->text().isEmpty());
    EXPECT_FALSE(window.outlet<QCheckBox>("checkModifyTagIfExists")->isEnabled());
}
