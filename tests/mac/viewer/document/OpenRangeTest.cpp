// The open range window: which files each choice hands to the shell, the checks of the numbers typed,
// the estimate, the input filter, the picture, and a DICOMDIR that stays as it was.
#include "Application.h"
#include "CDicomDir.h"
#include "CDicomDirPatient.h"
#include "CDicomDirSeries.h"
#include "CDicomDirStudy.h"
#include "NSApplication.h"
#include "NSMacTestDriver.h"
#include "NSOpenRange.h"
#include "NSOutlineView.h"
#include "OpeningDelegate.h"
#include "PasswordContainer.h"
#include "ViewerTestSupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{
// The 1-based numbers of the files of a record (the generator names them IM000001 and so on).
std::vector<int> Numbers(const CDicomDirSeries* record)
{
    // A null record gives an empty list, because the loop condition tests the pointer before it
    // asks for the count.
    std::vector<int> numbers;
    for (unsigned long i = 0; record && i < record->GetFileCount(); ++i)
    {
        const QString name = QString::fromUtf8(record->GetFileName(i).GetString());
        // The digits after the last "IM" are the number, whatever stands before them: IM000012
        // gives 12.
        numbers.push_back(name.mid(name.lastIndexOf(QStringLiteral("IM")) + 2).toInt());
    }
    return numbers;
}

// Records what it is asked to open, as the records stand at the call.
struct Opener : OpeningDelegate
{
    // One list of file numbers per series handed over, in the order of the hand-over, so a test
    // sees both which files went and how they were split.
    std::vector<std::vector<int>> opened;
    // One entry per hand-over, however many series it carries. Tests compare these pointers with
    // the address of the window's own DICOMDIR to tell a copy from the original.
    std::vector<CDicomDir*> trees;
    void openStudyFromDICOMDIR_ofPatient_andStudy(CDicomDir* dir, unsigned long p, unsigned long s) override
    {
        trees.push_back(dir);
        CDicomDirStudy* study = dir->GetPatient(p)->GetStudy(s);
        // A whole study adds one list per series in it, so an open that cuts a series into blocks
        // shows up here as several lists under a single tree.
        for (unsigned long r = 0; r < study->GetSeriesCount(); ++r)
            opened.push_back(Numbers(study->GetSeries(r)));
    }
    void openSeriesFromDICOMDIR_ofPatient_andStudy_andSeriesIndex(CDicomDir* dir, unsigned long p,
                                                                  unsigned long s,
                                                                  const NSIndexSet& indexes) override
    {
        trees.push_back(dir);
        for (NSUInteger r : indexes)
            opened.push_back(Numbers(dir->GetSeries(p, s, (unsigned long)r)));
    }
    void openSeriesFromDICOMDIR_ofPatient_andStudy_andSeries(CDicomDir* dir, unsigned long p, unsigned long s,
                                                             unsigned long r) override
    {
        // Forwarding as a set of one index keeps the bookkeeping in one place: the tree is
        // recorded once, not once in each overload.
        openSeriesFromDICOMDIR_ofPatient_andStudy_andSeriesIndex(dir, p, s, NSIndexSet{r});
    }
    CDicomDir* createDICOMDIRFromPath(const NSString&) override { return nullptr; }
};

// Member order matters: the range window is given pointers to the DICOMDIR and the opener, and as
// the last member it is destroyed first, while both still exist.
struct Window
{
    CDicomDir dir;
    Opener opener;
    NSOpenRange range;
    explicit Window(const QString& disc, const char* password = "")
    {
        // A constructor can't use the ASSERT macros, which return from the function, so a failed
        // read is reported here and the construction goes on.
        EXPECT_TRUE(
            dir.CreateFromDICOMDIR(CStringA((disc + QLatin1Char('/')).toUtf8().constData()), "DICOMDIR"));
        // The password has to be in place before the window is built, since the protected file
        // test reads the picture straight after construction.
        dir.SetPassword(password);
        range.setDICOMDIR(&dir);
        range.setOpener(&opener);
        range.window();
    }
    template <class T> T* get(const char* name) { return range.outlet<T>(name); }
    void click(const char* name) { get<QAbstractButton>(name)->click(); }
    void type(const char* name, const QString& text)
    {
        // Setting the text and reporting the change are two steps. The notice names the field, and
        // the text may be rewritten by then: "12a3" typed here reads back as "123".
        get<QLineEdit>(name)->setText(text);
        range.controlTextDidChange(name);
    }
    // Selects series r of the first study.
    void select(unsigned long r)
    {
        // r counts series inside the first study and is not a row number, so the row is looked up
        // from the item. The item must come from the tree the window itself holds, because it is
        // found by its address.
        auto* outline = get<NSOutlineView>("outlineView");
        const auto& study = range.treeDICOMDIR()->getArrayPatient()->front()->getStudy()->front();
        const NSInteger row = outline->rowForItem((*study->getSeries())[r].get());
        outline->selectRowIndexes_byExtendingSelection(NSIndexSet::indexSetWithIndex(NSUInteger(row)), false);
        range.treeSelectionChanged();
    }
    // The picture is checked by the name kept in a property of the label: the tests expect "file",
    // "denied" or "stop". A property that was not set reads as an empty string.
    QString picture() { return get<QLabel>("viewImage")->property("shownPicture").toString(); }
};

std::vector<int> Expect(std::initializer_list<int> indexes)
{
    // Tests write indexes from 0, as the window's fields do, while the generator numbers files
    // from 1: {2, 5, 8} becomes 3, 6, 9.
    std::vector<int> numbers;
    for (int i : indexes)
        numbers.push_back(i + 1);
    return numbers;
}
} // namespace

TEST(OpenRangeTest, EachChoiceOpensItsFilesFromScratchCopiesAndTheDICOMDIRStaysAsItWas)
{
    // 24 files in 2 series make 12 per series, so the indexes run from 0 to 11.
    auto disc = MakeGeneratedDisc(24, 2);
    NSMacTestDriver driver;
    Window w(disc->path());
    ASSERT_EQ(Numbers(w.dir.GetSeries(0, 0, 0)), Expect({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    // Taken before the first open, as the reference for the choices that open everything and for
    // the check that the DICOMDIR's record keeps its files.
    const std::vector<int> all = Numbers(w.dir.GetSeries(0, 0, 0));
    CDicomDirSeries* const record = w.dir.GetSeries(0, 0, 0);
    struct Case
    {
        const char* radio;
        std::vector<std::pair<const char*, const char*>> fields;
        std::vector<std::vector<int>> opened;
    };
    // From 2 to 9 in steps of 3 gives 2, 5, 8; the next, 11, is past the end. Sub series of 4
    // files taking every 2nd start at 0, 4 and 8, and give 0 2, 4 6 and 8 10 as three series.
    const Case cases[] = {
        {"radioOpenRange",
         {{"textFieldRange1", "2"}, {"textFieldRange2", "9"}, {"textFieldRange3", "3"}},
         {Expect({2, 5, 8})}},
        // A To past the last file runs to the last file.
        {"radioOpenRange",
         {{"textFieldRange1", "0"}, {"textFieldRange2", "99"}, {"textFieldRange3", "5"}},
         {Expect({0, 5, 10})}},
        {"radioOpenRange",
         {{"textFieldRange1", "11"}, {"textFieldRange2", "11"}, {"textFieldRange3", "1"}},
         {Expect({11})}},
        {"radioOpenSubSeries",
         {{"textFieldSubSeries1", "4"}, {"textFieldSubSeries2", "2"}},
         {Expect({0, 2}), Expect({4, 6}), Expect({8, 10})}},
        // The last block holds what is left.
        {"radioOpenSubSeries",
         {{"textFieldSubSeries1", "5"}, {"textFieldSubSeries2", "1"}},
         {Expect({0, 1, 2, 3, 4}), Expect({5, 6, 7, 8, 9}), Expect({10, 11})}},
        {"radioOpenSubset", {{"textFieldSubSet", "5"}}, {Expect({0, 5, 10})}},
        {"radioOpenSubset", {{"textFieldSubSet", "1"}}, {all}},
        {"radioOpenAll", {}, {all}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.radio) + " " + (c.fields.empty() ? "" : c.fields.front().second));
        w.opener.opened.clear();
        w.opener.trees.clear();
        // The choice comes before the typing: choosing writes the default numbers into the fields
        // again and would wipe out what was typed.
        w.click(c.radio);
        for (const auto& [field, text] : c.fields)
            w.type(field, QString::fromLatin1(text));
        w.click("buttonOpen");
        EXPECT_EQ(w.opener.opened, c.opened);
        // One hand-over even where three sub series are expected. It is an ASSERT because front()
        // on an empty list is undefined.
        ASSERT_EQ(w.opener.trees.size(), 1u);
        // Only the whole series is opened from the DICOMDIR itself; every cut goes through a copy the
        // application's keeper holds, with the DICOMDIR's folder.
        const bool whole = std::string(c.radio) == "radioOpenAll";
        EXPECT_EQ(w.opener.trees.front() == &w.dir, whole);
        if (!whole)
        {
            EXPECT_EQ(w.opener.trees.front()->GetPath(), w.dir.GetPath());
        }
        // The record the other open series point to is the same object, with every file.
        EXPECT_EQ(w.dir.GetSeries(0, 0, 0), record);
        EXPECT_EQ(Numbers(record), all);
        EXPECT_EQ(w.dir.GetPatient(0)->GetStudy(0)->GetSeriesCount(), 2u);
        EXPECT_EQ(Numbers(w.dir.GetSeries(0, 0, 1)).size(), 12u);
    }
    // A To of 99 is brought back to the last file without a message.
    EXPECT_TRUE(driver.alerts.empty());
}

TEST(OpenRangeTest, NumbersThatSelectNoFilesAreRefusedWithTheirMessage)
{
    auto disc = MakeGeneratedDisc(24, 2);
    NSMacTestDriver driver;
    Window w(disc->path());
    const QString files = QStringLiteral("Please select the number of files");
    const QString fromTo = QStringLiteral("Please select \"From\" and \"To\" files");
    struct Case
    {
        const char* radio;
        std::vector<std::pair<const char*, const char*>> fields;
        QString message;
    };
    // Fields a case does not name keep the defaults written by the click on its choice. From 5
    // with To 4 is refused although both numbers exist, while From and To both at 11 open one file
    // in the test above.
    const Case cases[] = {
        {"radioOpenRange", {{"textFieldRange1", "-1"}}, fromTo},
        {"radioOpenRange", {{"textFieldRange1", "5"}, {"textFieldRange2", "4"}}, fromTo},
        {"radioOpenRange", {{"textFieldRange3", "0"}}, files},
        {"radioOpenRange", {{"textFieldRange3", "-2"}}, files},
        {"radioOpenSubSeries", {{"textFieldSubSeries1", "0"}}, files},
        {"radioOpenSubSeries", {{"textFieldSubSeries2", "0"}}, files},
        // Negative counts are refused as zero is.
        {"radioOpenSubSeries", {{"textFieldSubSeries1", "-4"}}, files},
        {"radioOpenSubSeries", {{"textFieldSubSeries2", "-2"}}, files},
        {"radioOpenSubset", {{"textFieldSubSet", "0"}}, files},
        {"radioOpenSubset", {{"textFieldSubSet", "-3"}}, files},
    };
    // The count belongs to the whole application and may include copies from earlier opens, so it
    // is compared with its value before the loop and not with zero.
    const unsigned long keptTrees = theAppl.GetDicomDirCount();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.radio) + " " + c.fields.front().first + "=" + c.fields.front().second);
        // Cleared per case, so that the single alert read below is the one this case caused.
        driver.alerts.clear();
        w.click(c.radio);
        for (const auto& [field, text] : c.fields)
            w.type(field, QString::fromLatin1(text));
        w.click("buttonOpen");
        ASSERT_EQ(driver.alerts.size(), 1u);
        EXPECT_EQ(driver.alerts[0].messageText, c.message);
    }
    // Checked after the loop, as the list is not cleared between cases: one refused case that
    // still opened something would show here.
    EXPECT_TRUE(w.opener.opened.empty());
    EXPECT_EQ(theAppl.GetDicomDirCount(), keptTrees) << "a refused open makes no copy";
}

TEST(OpenRangeTest, ControlsFollowTheChoiceTheEstimateAndThePicture)
{
    auto disc = MakeGeneratedDisc(24, 2);
    auto single = MakeGeneratedDisc(1, 1);
    NSMacTestDriver driver;
    Window w(disc->path());
    // The first series is chosen when the window opens; a plain DICOMDIR gets its picture too.
    EXPECT_EQ(w.range.pSeries, w.dir.GetSeries(0, 0, 0));
    EXPECT_EQ(w.picture(), QStringLiteral("file"));
    EXPECT_TRUE(w.get<QPushButton>("buttonOpen")->isEnabled());
    EXPECT_TRUE(w.get<QLineEdit>("textFieldMemoryAvailable")->text().endsWith(QStringLiteral(" MB")));
    // The default To is the index of the last file, counted from 0: 11 for 12 files.
    EXPECT_EQ(w.get<QLineEdit>("textFieldRange2")->text(), QStringLiteral("11"));

    // The filter keeps digits, signs and backspace.
    w.type("textFieldRange1", QStringLiteral("12a3"));
    EXPECT_EQ(w.get<QLineEdit>("textFieldRange1")->text(), QStringLiteral("123"));
    w.type("textFieldSubSet", QStringLiteral("abc"));
    EXPECT_EQ(w.get<QLineEdit>("textFieldSubSet")->text(), QString());
    w.type("textFieldSubSeries1", QStringLiteral("-4+x\b"));
    // The filter works by character and does not judge the number: the x goes, while a plus sign
    // in the middle stays. Whether the number makes sense is checked when Open is clicked.
    EXPECT_EQ(w.get<QLineEdit>("textFieldSubSeries1")->text(), QStringLiteral("-4+\b"));

    // Estimates: per-file size times the count each choice makes of the fields as they stand.
    CDicomDirSeries* record = w.dir.GetSeries(0, 0, 0);
    // Typing changes no estimate; switching it on writes the one of the fields as they stand.
    w.type("textFieldRange1", QStringLiteral("0"));
    w.click("checkBoxCalculateMemory");
    auto* estimate = w.get<QLineEdit>("textFieldMemoryRequired");
    EXPECT_TRUE(estimate->isEnabled());
    // With a size of zero all the estimates below would read 0.00MB and the comparisons would
    // prove nothing.
    ASSERT_GT(record->GetMemRequired(), 0u);
    // 1048576 is 1024 x 1024, and 12 is the number of files in the series. The value stays
    // unrounded, so that rounding happens once, when the text is made.
    const double perFile = double(record->GetMemRequired()) / 1048576.0 / 12.0;
    const auto mb = [](double v) { return QString::asprintf("%.2fMB", v); };
    EXPECT_EQ(estimate->text(), mb(perFile * 12)) << "range 0 to 11, step 1";
    // Fields are set without a change notice and the choice is passed by number (0 range, 1 sub
    // series, 2 subset, 3 all), with no click on a choice. No defaults are written in between, so
    // values carry over from one call to the next.
    const auto estimateOf = [&](int choice, std::vector<std::pair<const char*, const char*>> fields)
    {
        for (const auto& [field, text] : fields)
            w.get<QLineEdit>(field)->setText(QString::fromLatin1(text));
        w.range.calculateMemRequired(choice);
        return estimate->text();
    };
    // (9 - 2 + 1) / 3 counts 2 files, rounded down.
    EXPECT_EQ(estimateOf(0, {{"textFieldRange1", "2"}, {"textFieldRange2", "9"}, {"textFieldRange3", "3"}}),
              mb(perFile * 2));
    // From 2 and To 9 still stand from the call before. A step of 0 gives no count, and the
    // estimate is left blank.
    EXPECT_EQ(estimateOf(0, {{"textFieldRange3", "0"}}), QString());
    // 4 / 2 counts 2 files, those of one block.
    EXPECT_EQ(estimateOf(1, {{"textFieldSubSeries1", "4"}, {"textFieldSubSeries2", "2"}}), mb(perFile * 2));
    // A zero in the second field leaves the block undivided, so all 5 files count.
    EXPECT_EQ(estimateOf(1, {{"textFieldSubSeries1", "5"}, {"textFieldSubSeries2", "0"}}), mb(perFile * 5));
    // 12 / 5 counts 2, rounded down.
    EXPECT_EQ(estimateOf(2, {{"textFieldSubSet", "5"}}), mb(perFile * 2));
    // Zero counts the whole series here, unlike a zero step in a range, which blanks the estimate.
    EXPECT_EQ(estimateOf(2, {{"textFieldSubSet", "0"}}), mb(perFile * 12));
    EXPECT_EQ(estimateOf(3, {}), mb(perFile * 12));
    // The second click switches the estimate off, which must both empty the field and disable it.
    w.click("checkBoxCalculateMemory");
    EXPECT_EQ(estimate->text(), QString());
    EXPECT_FALSE(estimate->isEnabled());

    // Captions and fields follow the choice; every refresh writes the defaults again.
    w.click("radioOpenSubSeries");
    EXPECT_TRUE(w.get<QAbstractButton>("radioOpenSubSeries")->isChecked());
    EXPECT_FALSE(w.get<QAbstractButton>("radioOpenRange")->isChecked());
    EXPECT_TRUE(w.get<QLineEdit>("textFieldSubSeries1")->isEnabled());
    EXPECT_FALSE(w.get<QLineEdit>("textFieldRange1")->isEnabled());
    EXPECT_EQ(w.get<QLabel>("staticSubSeries1")->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(w.get<QLabel>("staticRange1")->palette().color(QPalette::WindowText), QColor(Qt::gray));
    // The estimates above left 2 in this field, so reading 0 shows that the choice wrote the
    // default back.
    EXPECT_EQ(w.get<QLineEdit>("textFieldRange1")->text(), QStringLiteral("0"));

    // The picture switched off stays off through choices and series.
    w.click("checkBoxImageEnabled");
    EXPECT_EQ(w.picture(), QStringLiteral("denied"));
    // A new choice and then a new series both refresh the window, and neither may bring the
    // picture back.
    w.click("radioOpenSubset");
    w.select(1);
    EXPECT_EQ(w.picture(), QStringLiteral("denied"));
    // Compared by address: the window points at the DICOMDIR's own record, not at a copy of it.
    EXPECT_EQ(w.range.pSeries, w.dir.GetSeries(0, 0, 1));
    w.click("checkBoxImageEnabled");
    EXPECT_EQ(w.picture(), QStringLiteral("file"));

    // A series of one file: only all files, every caption grey.
    Window one(single->path());
    EXPECT_TRUE(one.get<QAbstractButton>("radioOpenAll")->isChecked());
    EXPECT_TRUE(one.get<QAbstractButton>("radioOpenAll")->isEnabled());
    for (const char* radio : {"radioOpenRange", "radioOpenSubSeries", "radioOpenSubset"})
        EXPECT_FALSE(one.get<QAbstractButton>(radio)->isEnabled()) << radio;
    for (const char* caption : {"staticRange1", "staticSubSeries1", "staticSubSet1"})
        EXPECT_EQ(one.get<QLabel>(caption)->palette().color(QPalette::WindowText), QColor(Qt::gray))
            << caption;
    one.click("buttonOpen");
    // The 1 is the generator's file number, which stands for index 0.
    EXPECT_EQ(one.opener.opened, (std::vector<std::vector<int>>{{1}}));

    w.click("buttonDone");
    EXPECT_FALSE(w.range.window()->isVisible());
}

TEST(OpenRangeTest, AProtectedFirstFileIsDecryptedForThePictureWithTheDICOMDIRsPassword)
{
    auto disc = MakeGeneratedDisc(4, 1);
    const std::string first = disc->filePath(QStringLiteral("DICOM/S0001/IM000001")).toStdString();
    // Encrypted onto itself, so the DICOMDIR still names the same path and finds the protected
    // file there.
    ASSERT_TRUE(EncryptFile(first.c_str(), first.c_str(), "file key"));
    // Stands before the windows, so that an alert raised while one is being built is recorded too.
    NSMacTestDriver driver;
    // The right password, a wrong one and none at all: the last two must end in the same "stop"
    // picture.
    for (const auto& [password, picture] : {std::pair{"file key", "file"}, std::pair{"wrong", "stop"},
                                            std::pair{"", "stop"}})
    {
        Window w(disc->path(), password);
        EXPECT_EQ(w.picture(), QString::fromLatin1(picture)) << password;
    }
    // A file that can't be decrypted shows in the picture alone; browsing to it raises no message.
    EXPECT_TRUE(driver.alerts.empty());
}
