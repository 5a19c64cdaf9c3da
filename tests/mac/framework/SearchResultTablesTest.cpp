// The file and tag search tables: cells by column identifier, the file's own name, and no value for
// unknown columns, rows past the end or the file table's "Value".
#include "NSTableView.h"
#include "TableSearchForFiles.h"
#include "TableSearchForTag.h"

#include <gtest/gtest.h>

// The order of the identifiers fixes the column numbers used below: "Value" is 0, "Patient Name"
// 1, "Frames" 5, "File Name" 6 and "Other" 7.
TEST(SearchResultTablesTest, CellsByIdentifier)
{
    NSTableView view;
    for (const char* id :
         {"Value", "Patient Name", "Patient ID", "Study Date", "Modality", "Frames", "File Name", "Other"})
        view.addTableColumn(new NSTableColumn(QString::fromLatin1(id)));
    auto rows = NSMutableArrayNew<std::shared_ptr<NSSearchResult>>();
    auto found = std::make_shared<NSSearchResult>();
    found->patientName = QStringLiteral("Müller^Jürgen");
    found->patientID = QStringLiteral("P2");
    found->studyDate = QStringLiteral("2023/12/24");
    found->modality = QStringLiteral("CT");
    found->frames = 12;
    found->tagValue = QStringLiteral("Schädel");
    found->pathFile = QStringLiteral("/data/disc/DICOM/IM000001");
    rows->push_back(found);
    rows->push_back(std::make_shared<NSSearchResult>());

    TableSearchForTag tags;
    // Before an array is set the table reports no rows.
    EXPECT_EQ(tags.numberOfRowsInTableView(&view), 0);
    tags.setArray(rows);
    view.setDataSource(&tags);
    // Listed in column order. The file name is the last part of pathFile, and the unknown column
    // shows as empty text.
    const QStringList first = {QStringLiteral("Schädel"),  QStringLiteral("Müller^Jürgen"),
                               QStringLiteral("P2"),       QStringLiteral("2023/12/24"),
                               QStringLiteral("CT"),       QStringLiteral("12"),
                               QStringLiteral("IM000001"), QString()};
    for (int c = 0; c < first.size(); ++c)
        EXPECT_EQ(view.textAtColumn_row(c, 0), first[c]) << c;
    // A fresh result: empty texts and no frames.
    EXPECT_EQ(view.textAtColumn_row(5, 1), QStringLiteral("0"));
    // An invalid variant also converts to an empty string, so this check alone could not tell an
    // empty name from a missing one. The next line does, and row 2, one past the end, must be
    // invalid.
    EXPECT_TRUE(
        tags.tableView_objectValueForTableColumn_row(&view, view.tableColumns()[1], 1).toString().isEmpty());
    EXPECT_TRUE(tags.tableView_objectValueForTableColumn_row(&view, view.tableColumns()[1], 1).isValid());
    EXPECT_FALSE(tags.tableView_objectValueForTableColumn_row(&view, view.tableColumns()[1], 2).isValid());
    EXPECT_FALSE(tags.tableView_objectValueForTableColumn_row(&view, view.tableColumns()[7], 0).isValid());

    TableSearchForFiles files;
    files.setArray(rows);
    EXPECT_FALSE(files.tableView_objectValueForTableColumn_row(&view, view.tableColumns()[0], 0).isValid());
    EXPECT_EQ(files.tableView_objectValueForTableColumn_row(&view, view.tableColumns()[6], 0).toString(),
              QStringLiteral("IM000001"));
    // The search adds rows to the shared array and reloads.
    rows->push_back(found);
    // The third result was added after setArray, so a count of three shows that the table reads
    // the shared array and not a copy made earlier.
    view.setDataSource(&files);
    EXPECT_EQ(view.numberOfRows(), 3);
}
