// Commands on the studies the database window found, over the study table's own copy of them (row i is
// record i, rows past the records are skipped): the selected rows exported as comma- or tab-separated
// text, and a PDF attached to each selected study as a new Encapsulated PDF series filed into the
// database. Both run on the main thread inside the window's action.
#pragma once

#include "MacTypes.h"
#include "NSDBStudy.h"
#include "NSIndexSet.h"

#include <functional>
#include <string>
#include <vector>

class QWidget;

// The comma-separated file's bytes: byte-order mark, header and one line of 17 fields per selected row,
// written by the shared CSV writer so a comma or a formula-like value cannot shift or run a field. The
// first field is the row's number from 1 with leading zeros to the digits of the table's row count.
std::string StudyResultsCSV(const std::vector<NSDBStudy>& studies, const NSIndexSet& selected);
// The tab-separated file's text: the header and one line per selected row numbered from 1, "\r\n" ended.
std::string StudyResultsTabText(const std::vector<NSDBStudy>& studies, const NSIndexSet& selected);

// The comma-separated export with its save panel ("There are not results!" for an empty table, "The file
// could not be created!" when the file cannot be made); the window is brought to the front afterwards.
void ExportStudyResultsToCSV(const std::vector<NSDBStudy>& studies, const NSIndexSet& selected,
                             QWidget* window);
// The tab-separated export with its save panel, then the file opened by its default application.
void ExportStudyResultsToXLS(const std::vector<NSDBStudy>& studies, const NSIndexSet& selected);

// Reloads every series of the study from the database; false (with "The SQL database is not accessible")
// when it cannot be opened.
bool FindSeriesOfStudy(NSDBStudy* study);
// The stored file paths of a series, in image order; false when the database cannot be opened (told)
// or the series has none.
bool GetFileNamesOfSeries(std::vector<CStringA>& names, long long seriesKey);

// Asks for a PDF file and attaches it to each selected study: the object takes the patient and study
// elements of the first readable stored file, is written into a new series folder, and only a written
// file gets its image row. The first error ends the loop; refill (the window's fillList) runs before the
// closing message. Bad input (no file, empty, unreadable, 4 GiB or more) is told and changes nothing.
void AttachPDFToStudies(std::vector<NSDBStudy>& studies, const NSIndexSet& selected,
                        const std::function<void()>& refill);
