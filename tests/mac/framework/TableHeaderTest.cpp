// The header listing against dcmdump's top-level elements of pydicom's corpus files (tag, VR, length)
// under each filter, and its value texts against pydicom's decoding.
#include "CDicomHeader.h"
#include "CDicomTag.h"
#include "HeaderDump.h"
#include "MacTestSupport.h"
#include "NSTableView.h"
#include "TableHeader.h"

#include <QStandardPaths>
#include <map>

namespace
{
// A table and its view with the columns ready but not yet connected. Each test gives the header
// and filters first and then sets the data source.
struct Listing
{
    Listing()
    {
        // "Other" is an identifier the table does not know, there to check that such a column
        // stays empty.
        for (const char* id : {"Group", "Element", "Description", "VR", "Size", "Value", "Other"})
            view.addTableColumn(new NSTableColumn(QString::fromLatin1(id)));
    }
    // Reads a cell through the view by identifier, so the tests do not depend on the column order.
    QString Cell(const char* id, NSInteger row)
    {
        return view.textAtColumn_row(view.columnWithIdentifier(QString::fromLatin1(id)), row);
    }
    // Declared before the view, which uses it as data source, and so destroyed after it.
    TableHeader table;
    NSTableView view;
};

} // namespace

TEST(TableHeaderTest, RowsEqualDcmdumpsTopLevelElementsUnderTheFilters)
{
    if (QStandardPaths::findExecutable(QStringLiteral("dcmdump")).isEmpty()) GTEST_SKIP() << "no dcmdump";
    struct Case
    {
        // The number of a header subset, handed both to the table and to InSubset, so that listing
        // and expectation select by the same one.
        int content;
        bool hideEmpty, hidePrivate;
    };
    // Each filter alone first, then combined, since an element has to pass all of them to be
    // listed.
    const Case cases[] = {{0, false, false}, {0, true, false},  {0, false, true},  {1, false, false},
                          {1, true, true},   {3, false, false}, {4, false, false}, {4, true, true}};
    for (const char* name :
         {"test_files/CT_small.dcm", "test_files/MR_small.dcm", "test_files/rtplan.dcm",
          "charset_files/chrFren.dcm", "test_files/rtstruct.dcm", "test_files/JPEG2000.dcm"})
    {
        const QString path = Corpus() + QStringLiteral("/") + QString::fromLatin1(name);
        CDicomHeader file;
        ASSERT_TRUE(file.ReadFile(CStringA(path.toUtf8().constData()), true)) << name;
        // An independent reading of the same file gives the expected rows, so an element the
        // parser lost would show up as a missing row.
        const auto dump = DcmdumpTopLevel(path);
        ASSERT_FALSE(dump.empty()) << name;
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(name) + " content " + std::to_string(c.content) +
                         (c.hideEmpty ? " no-empty" : "") + (c.hidePrivate ? " no-private" : ""));
            std::vector<DumpLine> expected;
            // The filters are applied here a second time, on the dump: a length of "0" counts as
            // empty, and an odd group such as 0x0009 (lowest bit set) as private. The file's order
            // is kept, because rows are compared by position.
            for (const DumpLine& d : dump)
                if (InSubset(c.content, d) && !(c.hideEmpty && d.length == "0") &&
                    !(c.hidePrivate && (d.group & 1)))
                    expected.push_back(d);
            // New for each case, so no filter carries over from the one before.
            Listing l;
            l.table.setHeader(&file);
            l.table.setHeaderContent(c.content);
            l.table.setHideZeroLengthFields(c.hideEmpty);
            l.table.setHidePrivateFields(c.hidePrivate);
            // Connected last, so the view counts its rows with the header and all the filters in
            // place.
            l.view.setDataSource(&l.table);
            // Asserted, because with a different count the comparison by index below would run
            // past the rows or report every later one as wrong.
            ASSERT_EQ(size_t(l.view.numberOfRows()), expected.size());
            for (size_t r = 0; r < expected.size(); ++r)
            {
                const DumpLine& d = expected[r];
                EXPECT_EQ(l.Cell("Group", NSInteger(r)), QString::asprintf("0x%04X", d.group)) << r;
                EXPECT_EQ(l.Cell("Element", NSInteger(r)), QString::asprintf("0x%04X", d.element)) << r;
                EXPECT_EQ(l.Cell("VR", NSInteger(r)).toStdString(), d.vr)
                    << std::hex << d.group << "," << d.element;
                EXPECT_EQ(l.Cell("Size", NSInteger(r)).toStdString(), d.length)
                    << std::hex << d.group << "," << d.element;
                EXPECT_TRUE(l.Cell("Other", NSInteger(r)).isEmpty());
            }
        }
    }
}

TEST(TableHeaderTest, ValuesAreDecodedWithTheCharacterSetAndDatesFormatted)
{
    const QString path = Corpus() + QStringLiteral("/charset_files/chrFren.dcm");
    CDicomHeader file;
    ASSERT_TRUE(file.ReadFile(CStringA(path.toUtf8().constData()), true));
    Listing l;
    l.table.setHeader(&file);
    l.table.setHeaderContent(TableHeader::Patient);
    l.view.setDataSource(&l.table);
    // pydicom decodes the name with the file's own character set, and its output is compared as
    // UTF-8 with the cell.
    const std::string name =
        RunPython("import sys, pydicom; print(pydicom.dcmread(sys.argv[1]).PatientName)", path);
    NSInteger row = 0;
    // Looks for the element number only and stops at the end of the list, so the group is asserted
    // next before the value is trusted.
    while (row < l.view.numberOfRows() && l.Cell("Element", row) != QStringLiteral("0x0010"))
        ++row;
    ASSERT_EQ(l.Cell("Group", row), QStringLiteral("0x0010"));
    EXPECT_EQ(l.Cell("Value", row).toStdString(), name);
    EXPECT_EQ(l.Cell("Description", row), QStringLiteral("Patient's Name"));

    const QString ct = Corpus() + QStringLiteral("/test_files/CT_small.dcm");
    CDicomHeader small;
    ASSERT_TRUE(small.ReadFile(CStringA(ct.toUtf8().constData()), true));
    l.table.setHeader(&small);
    l.table.setHeaderContent(TableHeader::Study);
    // The view is already connected and still holds the patient rows, so the new header and subset
    // need a reload.
    l.view.reloadData();
    // Builds the expected form from the raw text: 20240131 would become 2024/01/31.
    const std::string date = RunPython("import sys, pydicom; d = pydicom.dcmread(sys.argv[1]).StudyDate; "
                                       "print(d[:4] + '/' + d[4:6] + '/' + d[6:])",
                                       ct);
    // Only the first six digits are used, so 093015.25 would become 09:30:15 and a fraction of a
    // second is not shown.
    const std::string time = RunPython("import sys, pydicom; t = pydicom.dcmread(sys.argv[1]).StudyTime; "
                                       "print(t[:2] + ':' + t[2:4] + ':' + t[4:6])",
                                       ct);
    // Without these flags the loop would pass even if neither element were listed.
    bool sawDate = false, sawTime = false;
    for (NSInteger r = 0; r < l.view.numberOfRows(); ++r)
    {
        if (l.Cell("Element", r) == QStringLiteral("0x0020") &&
            l.Cell("Group", r) == QStringLiteral("0x0008"))
        {
            EXPECT_EQ(l.Cell("Value", r).toStdString(), date);
            sawDate = true;
        }
        if (l.Cell("Element", r) == QStringLiteral("0x0030") &&
            l.Cell("Group", r) == QStringLiteral("0x0008"))
        {
            EXPECT_EQ(l.Cell("Value", r).toStdString(), time);
            sawTime = true;
        }
    }
    EXPECT_TRUE(sawDate);
    EXPECT_TRUE(sawTime);

    // A shorter list after a change of the data set gives no stale rows before the host reloads.
    l.table.setHeader(nullptr);
    // The view has not reloaded and may still ask for its old rows. The table has to answer those
    // with null and an invalid value instead of reaching into the former header.
    EXPECT_EQ(l.table.tagAtRow(0), nullptr);
    EXPECT_FALSE(
        l.table.tableView_objectValueForTableColumn_row(&l.view, l.view.tableColumns()[0], 0).isValid());
    l.view.reloadData();
    EXPECT_EQ(l.view.numberOfRows(), 0);
}

// Binary values read as their bytes or words, as dcmdump prints them (the first 64 and an ellipsis
// when longer); the pixel data, OB or OW, keeps its placeholder.
TEST(TableHeaderTest, ByteValuesShowTheirBytesAsDcmdumpDoes)
{
    if (QStandardPaths::findExecutable(QStringLiteral("dcmdump")).isEmpty()) GTEST_SKIP() << "no dcmdump";
    for (const char* name : {"test_files/CT_small.dcm", "test_files/MR_small.dcm",
                             "test_files/ExplVR_BigEnd.dcm", "test_files/rtplan.dcm"})
    {
        SCOPED_TRACE(name);
        const QString path = Corpus() + QStringLiteral("/") + QString::fromLatin1(name);
        QProcess dump;
        // +L makes dcmdump print long values in full; the cut to 64 entries is made below, in the
        // form the table uses.
        dump.start(QStringLiteral("dcmdump"), {QStringLiteral("-q"), QStringLiteral("+L"), path});
        ASSERT_TRUE(dump.waitForFinished(60000));
        std::map<std::pair<unsigned, unsigned>, std::string> expected;
        std::istringstream in(dump.readAllStandardOutput().toStdString());
        for (std::string line; std::getline(in, line);)
        {
            unsigned group = 0, element = 0;
            char vr[3] = {};
            // Sequence contents are indented and comment lines start with #, so neither matches
            // the opening bracket at the start of the line. That leaves the top-level elements,
            // which are the ones the table lists.
            if (std::sscanf(line.c_str(), "(%4x,%4x) %2s ", &group, &element, vr) != 3) continue;
            const std::string v(vr);
            // Only byte and word values are of interest here. Group 7FE0 is left out because its
            // pixel data shows a placeholder, checked separately below.
            if ((v != "OB" && v != "UN" && v != "OW") || group == 0x7FE0) continue;
            // The value starts at column 15, after "(gggg,eeee) VR ". It ends at the last " #",
            // where dcmdump's own remark with length and name begins.
            std::string value = line.substr(15, line.rfind(" #") - 15);
            // Removes the padding before that remark. For a blank value the search gives npos, and
            // npos + 1 wraps to 0, so the whole string is erased.
            value.erase(value.find_last_not_of(' ') + 1);
            // Characters for each entry with its backslash: four hex digits and one for a word,
            // two and one for a byte.
            const size_t cell = v == "OW" ? 5 : 3;
            // 64 entries take 64 * 3 - 1 = 191 characters as bytes or 64 * 5 - 1 = 319 as words,
            // as no backslash follows the last. A value of exactly 64 entries is therefore left
            // whole.
            if (value.size() > 64 * cell - 1) value = value.substr(0, 64 * cell - 1) + "...";
            expected[{group, element}] = value;
        }
        // Guards against a dump that could not be parsed, with which the rest would compare
        // nothing and pass.
        ASSERT_FALSE(expected.empty());
        CDicomHeader file;
        ASSERT_TRUE(file.ReadFile(CStringA(path.toUtf8().constData()), true));
        Listing l;
        l.table.setHeader(&file);
        l.view.setDataSource(&l.table);
        size_t seen = 0;
        for (NSInteger r = 0; r < l.view.numberOfRows(); ++r)
        {
            // Base 16 accepts the 0x prefix that the cells show.
            const unsigned group = l.Cell("Group", r).toUInt(nullptr, 16);
            const unsigned element = l.Cell("Element", r).toUInt(nullptr, 16);
            if (group == 0x7FE0 && element == 0x0010)
            {
                EXPECT_EQ(l.Cell("Value", r), QStringLiteral("(Frame Data)"));
            }
            const auto it = expected.find({group, element});
            if (it == expected.end()) continue;
            EXPECT_EQ(l.Cell("Value", r).toStdString(), it->second) << std::hex << group << "," << element;
            ++seen;
        }
        // Rows without an expected value are skipped above, so this count is what proves that each
        // dumped element was found in the listing.
        EXPECT_EQ(seen, expected.size());
    }
}
