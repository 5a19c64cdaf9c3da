/*
 * Searches a folder for DICOM files by one element's value or by patient and study criteria. Both
 * searches run through RunSearch, which takes paths from WalkSearchFolder, reads each header,
 * applies the search's own test and turns a match into a result row. The tests get their text from
 * ElementText, so they compare decoded characters instead of stored bytes, and then use
 * WildcardMatch or DateInRange. Hooks report progress and can cancel between files.
 */
#include "FolderSearch.h"

#include "BatchFrame.h"
#include "CDicomFile.h"
#include "CDicomTag.h"
#include "NSDicomString.h"

#include <QFile>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace
{
// A criterion the user actually gave: "*" and "?" alone ask for nothing.
bool Given(const NSString& text)
{
    // A longer run such as "**" does count as given, and MeetsCriteria then needs the element to
    // be present, though any value fits.
    return !text.isEmpty() && text != QLatin1String("*") && text != QLatin1String("?");
}

NSString Decode(const CStringA& bytes, const CStringA& charset, const char* vr)
{
    return QString::fromUtf8(
        NSDicomString::getString_ofCodepage(bytes.GetString(), charset.GetString(), vr).GetString());
}

// The element's text as the lists show it: the core's text form decoded with the file's character set.
// The blank that pads a value to even length is no part of it, so "CHEST" finds "CHEST ".
NSString ElementText(CDicomFile& file, const CDicomTag* element, bool trimmed)
{
    CStringA text = element->DataToCString(CStringA("ISO_IR 100"));
    if (trimmed) text.Trim();
    const CStringA vr = element->GetVR();
    QString decoded = Decode(text, file.GetCodePageString(), vr.IsEmpty() ? nullptr : vr.GetString());
    // Trailing blanks and nulls go in either mode. Leading blanks go only with trimmed set, so
    // without it " CT" is not matched by the pattern "CT".
    while (decoded.endsWith(QLatin1Char(' ')) || decoded.endsWith(QChar(0)))
        decoded.chop(1);
    return decoded;
}

// Only the digits of a date text, so that separators of any kind do not count.
QString Digits(const NSString& text)
{
    QString digits;
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
    return digits;
}

// Year, month and day as one comparable number; month and day stay two-digit fields, so a month of
// 13 or a day of 99 compares as typed.
long long DateKey(const QString& digits)
{
    // "20240305" gives 2024 * 10000 + 3 * 100 + 5 = 20240305. Digits after the eighth are ignored,
    // so a time behind the date does not count.
    return digits.left(4).toLongLong() * 10000 + digits.mid(4, 2).toLongLong() * 100 +
           digits.mid(6, 2).toLongLong();
}

// The test decides on a file and fills in the value to show with it. A file whose header does not
// read is skipped without any hook; fileRead comes before the test, fileListed only after the
// result was added.
template <class Test>
SearchResults RunSearch(const NSString& folder, bool subfolders, const SearchHooks& hooks, Test test)
{
    SearchResults results = NSMutableArrayNew<std::shared_ptr<NSSearchResult>>();
    WalkSearchFolder(folder, subfolders, hooks.canceled,
                     [&](const NSString& path)
                     {
                         CDicomFile file;
                         if (!file.ReadHeader(CStringA(QFile::encodeName(path).constData()), true)) return;
                         if (hooks.fileRead) hooks.fileRead(path);
                         NSString value;
                         if (!test(file, value)) return;
                         results->push_back(MakeSearchResult(file, path, value));
                         if (hooks.fileListed) hooks.fileListed(path);
                     });
    return results;
}
} // namespace

bool WildcardMatch(const NSString& pattern, const NSString& value)
{
    // An empty pattern fits every value, the empty one included.
    if (pattern.isEmpty()) return true;
    const QString p = pattern.toCaseFolded();
    const QString v = value.toCaseFolded();
    // Greedy walk that remembers the last star: on a mismatch the star takes one more character and
    // the pattern after it is tried again, so "*ab" finds the "ab" that ends "aab".
    qsizetype i = 0, j = 0, star = -1, resume = 0;
    while (j < v.size())
    {
        // A star in the pattern is kept out of the plain comparison, or a value that itself
        // contains "*" would use it up as an ordinary character.
        if (i < p.size() && (p[i] == QLatin1Char('?') || (p[i] != QLatin1Char('*') && p[i] == v[j])))
        {
            ++i, ++j;
        }
        else if (i < p.size() && p[i] == QLatin1Char('*'))
        {
            // The star first stands for no characters at all; resume marks where in the value the
            // text after it was tried.
            star = i++;
            resume = j;
        }
        else if (star >= 0)
        {
            // For "*ab" on "aab" the first "a" fits, then "b" fails against the second "a" at j =
            // 1. The pattern goes back to 1 and the value to resume = 1, from where "ab" fits to
            // the end.
            i = star + 1;
            j = ++resume;
        }
        else
        {
            return false;
        }
    }
    // Stars left over when the value ends stand for nothing, so "CT*" fits "CT". Any other
    // remaining character makes the match fail.
    while (i < p.size() && p[i] == QLatin1Char('*'))
        ++i;
    return i == p.size();
}

bool DateInRange(const NSString& first, const NSString& last, const NSString& date)
{
    const QString f = Digits(first), l = Digits(last), d = Digits(date);
    // An empty bound is open, but one with one to seven digits, such as "2024", lets no date
    // through. The file's own date needs eight digits even when both bounds are open.
    if (d.size() < 8 || (!f.isEmpty() && f.size() < 8) || (!l.isEmpty() && l.size() < 8)) return false;
    const long long day = DateKey(d);
    // Both ends belong to the range: a date equal to the first or last day passes.
    if (!f.isEmpty() && day < DateKey(f)) return false;
    if (!l.isEmpty() && day > DateKey(l)) return false;
    return true;
}

bool ParseTagNumber(const NSString& text, unsigned short& number)
{
    unsigned int value = 0;
    // At most four hexadecimal digits are read, up to the first other character: "0010" gives
    // 0x0010 and "10,20" gives 0x10. On failure the caller's number is left alone.
    if (std::sscanf(text.toLatin1().constData(), "%4X", &value) != 1) return false;
    number = static_cast<unsigned short>(value);
    return true;
}

void WalkSearchFolder(const NSString& folder, bool subfolders, const std::function<bool()>& canceled,
                      const std::function<void(const NSString& path)>& file)
{
    BatchFrame::walkFolder(QFile::encodeName(folder).toStdString(), subfolders, true,
                           [&](const fs::path& path)
                           {
                               // Cancellation is asked before each path is handed on, so a file
                               // already being read is finished first.
                               if (canceled && canceled()) return false;
                               file(QFile::decodeName(QByteArray::fromStdString(path.string())));
                               return true;
                           });
}

std::shared_ptr<NSSearchResult> MakeSearchResult(CDicomFile& file, const NSString& path,
                                                 const NSString& tagValue)
{
    auto result = std::make_shared<NSSearchResult>();
    const CStringA charset = file.GetCodePageString();
    result->patientName = Decode(file.GetPatientName(), charset, "PN");
    result->patientID = Decode(file.GetPatientID(), charset, "LO");
    result->studyDate = Decode(file.GetStudyDate(), charset, "DA");
    result->modality = Decode(file.GetModality(), charset, "CS");
    // The stored frame count is used only when the file has that element. Otherwise a photometric
    // interpretation marks a single image, and a file with neither shows 0 frames.
    result->frames = file.GetTag(0x0028, 0x0008)                      ? NSInteger(file.m_nFrames)
                     : !file.GetPhotometricInterpretation().IsEmpty() ? 1
                                                                      : 0;
    result->tagValue = tagValue;
    result->pathFile = path;
    return result;
}

bool MatchesTagQuery(CDicomFile& file, const TagQuery& query, NSString& value)
{
    value.clear();
    // Without an element in the query every readable file matches, with an empty value.
    if (!query.hasElement) return true;
    CDicomTag* element = file.GetTag(query.group, query.element);
    if (!element) return false;
    if (element->IsAlphaNumeric())
    {
        // The value is filled in even when the pattern then fails; RunSearch drops it in that
        // case.
        value = ElementText(file, element, false);
        return WildcardMatch(query.pattern, value);
    }
    // For an element that is not text, a query without a value asks only for its presence, and the
    // shown value stays empty.
    if (!query.value) return true;
    // Binary values are compared as elements, not through the pattern; the text form is made only
    // for the list.
    if (!CDicomTag::IsEqualTags(query.value, element)) return false;
    value = ElementText(file, element, false);
    return true;
}

SearchResults SearchForTags(const NSString& folder, bool subfolders, const TagQuery& query,
                            const SearchHooks& hooks)
{
    return RunSearch(folder, subfolders, hooks,
                     [&](CDicomFile& file, NSString& value) { return MatchesTagQuery(file, query, value); });
}

bool MeetsCriteria(CDicomFile& file, const SearchCriteria& criteria)
{
    const std::pair<const NSString*, std::pair<unsigned short, unsigned short>> texts[] = {
        {&criteria.patientName, {0x0010, 0x0010}},
        {&criteria.patientID, {0x0010, 0x0020}},
        {&criteria.physicianName, {0x0008, 0x1050}},
        {&criteria.studyID, {0x0020, 0x0010}},
    };
    for (const auto& [text, tag] : texts)
    {
        if (!Given(*text)) continue;
        // All given criteria must hold, so the first one missing from the file or not matching
        // ends the check.
        const CDicomTag* element = file.GetTag(tag.first, tag.second);
        // The stored value loses its padding blanks; the criterion keeps what was typed.
        if (!element || !WildcardMatch(*text, ElementText(file, element, true))) return false;
    }
    if (Given(criteria.studyDateFrom) || Given(criteria.studyDateTo))
    {
        const CDicomTag* date = file.GetTag(0x0008, 0x0020);
        // Once either date bound is given, a file without a study date is left out.
        if (!date) return false;
        const NSString from = Given(criteria.studyDateFrom) ? criteria.studyDateFrom : NSString();
        const NSString to = Given(criteria.studyDateTo) ? criteria.studyDateTo : NSString();
        if (!DateInRange(from, to, ElementText(file, date, true))) return false;
    }
    return true;
}

SearchResults SearchForFiles(const NSString& folder, bool subfolders, const SearchCriteria& criteria,
                             const SearchHooks& hooks)
{
    return RunSearch(folder, subfolders, hooks,
                     [&](CDicomFile& file, NSString& value)
                     {
                         // This search has no single element to show, so its results carry an
                         // empty tag value.
                         value.clear();
                         return MeetsCriteria(file, criteria);
                     });
}
