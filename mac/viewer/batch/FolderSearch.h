// The two folder searches without their windows: the walk that can be cancelled, the wildcard and
// date tests, the element test of the tag search and the criteria of the file search. Each search
// returns the files that match as result records, in walk order.
#pragma once

#include "MacTypes.h"
#include "NSMutableArray.h"
#include "NSSearchResult.h"

#include <functional>
#include <memory>

class CDicomFile;
class CDicomTag;

using SearchResults = NSMutableArray<std::shared_ptr<NSSearchResult>>;

// Whole-value wildcard match: "*" stands for any run of characters (none included), "?" for exactly
// one. Letter case does not count. An empty pattern matches every value.
bool WildcardMatch(const NSString& pattern, const NSString& value);

// Whether the date lies in the range from `first` to `last`, both ends included. Only the digits of
// each text count, so 2023-01-31 and 20230131 are one date. A missing end (no digits) leaves that
// side open; an end of 1 to 7 digits, or a date of fewer than 8, matches nothing. Dates are compared
// as year, month and day numbers without a calendar check.
bool DateInRange(const NSString& first, const NSString& last, const NSString& date);

// A group or element number typed in hexadecimal (at most four digits, leading blanks skipped);
// false when the text does not begin with a hexadecimal digit.
bool ParseTagNumber(const NSString& text, unsigned short& number);

// What the pending walk asks of its front end.
struct SearchHooks
{
    // Asked before each file of the walk; true ends the walk with what was found.
    std::function<bool()> canceled;
    // Called with the path of each file whose header was read, before it is tested.
    std::function<void(const NSString& path)> fileRead;
    // Called with the path of each file that was listed.
    std::function<void(const NSString& path)> fileListed;
};

// The batch windows' folder walk (subfolders only when asked, links to folders never entered, their
// skip list of pictures, texts and DICOMDIR files) calling `file` with each full path; `canceled` is
// asked before each file and ends the walk when it answers true.
void WalkSearchFolder(const NSString& folder, bool subfolders, const std::function<bool()>& canceled,
                      const std::function<void(const NSString& path)>& file);

// The record of one listed file: patient, study date, modality and frame count from its header (texts
// decoded with the file's character set), the value found and the path.
std::shared_ptr<NSSearchResult> MakeSearchResult(CDicomFile& file, const NSString& path,
                                                 const NSString& tagValue);

// The tag search's question.
struct TagQuery
{
    bool hasElement = false; // false: every readable file is listed
    unsigned short group = 0;
    unsigned short element = 0;
    NSString pattern; // for text elements
    // For elements of other value representations: the value a file's element must equal; null
    // accepts every file that has the element. Not owned.
    const CDicomTag* value = nullptr;
};

// Tests one file whose header was read; on a match `value` is the element's text as stored (decoded).
bool MatchesTagQuery(CDicomFile& file, const TagQuery& query, NSString& value);

SearchResults SearchForTags(const NSString& folder, bool subfolders, const TagQuery& query,
                            const SearchHooks& hooks = {});

// The file search's criteria, as typed: a text that is empty, "*" or "?" asks nothing.
struct SearchCriteria
{
    NSString patientName;   // Patient's Name
    NSString patientID;     // Patient ID
    NSString physicianName; // Performing Physician's Name
    NSString studyID;       // Study ID
    NSString studyDateFrom; // first study date of the range
    NSString studyDateTo;   // last study date of the range
};

bool MeetsCriteria(CDicomFile& file, const SearchCriteria& criteria);

SearchResults SearchForFiles(const NSString& folder, bool subfolders, const SearchCriteria& criteria,
                             const SearchHooks& hooks = {});
