// Overlay texts of NSUtilities: dates and times for display, the patient and series lines, the
// per-modality default-annotation texts, the fitted annotation font size and texts cut to a width.
#include "NSUtilities.h"

#include "CTagArray.h"
#include "FontSizeFit.h"
#include "NSBundle.h"
#include "NSDefaultAnnotation.h"
#include "NSDicomString.h"
#include "NSFont.h"
#include "NSStringDrawing.h"
#include "NSUserOptions.h"

#include <QHash>
#include <QImageReader>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace
{
// The bytes are decoded in the data set's own code page, with the VR passed along, and come back
// as UTF-8, which becomes the display string. Every text taken from an element as bytes should
// pass through here, since the code page differs from file to file.
NSString Decode(const CTagArray& ds, const CStringA& bytes, const char* vr)
{
    return QString::fromUtf8(
        NSDicomString::getString_ofCodepage(bytes.GetString(), ds.GetCodePageString().GetString(), vr)
            .GetString());
}

// The text joined to what is there with ", ", or alone when nothing is there yet.
void Join(NSString& line, const NSString& text)
{
    // Callers test the text for emptiness first: an empty text added to a filled line would leave
    // a trailing comma.
    line = line.isEmpty() ? text : line + QStringLiteral(", ") + text;
}

// A number printed whole when it is whole, else with two decimals.
NSString Number(double value)
{
    // The bound keeps the conversion to int defined, and the finiteness test keeps infinity and
    // NaN out of it. So 5.0 prints as "5", 0.5 as "0.50", and 3000000000.0, too large for int, as
    // "3000000000.00".
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 2147483648.0)
        return QString::asprintf("%d", int(value));
    return QString::asprintf("%.2f", value);
}

// Builds the text of one annotation slot. Elements with a display rule of their own are handled
// first and return early; the rest are formatted by their VR. When no value results, the prefix
// and suffix are dropped too, so a slot never shows a bare label.
NSString ElementText(const CTagArray& ds, const NSDefaultAnnotation& entry, unsigned long frame)
{
    const unsigned short group = (unsigned short)entry.nGroup, element = (unsigned short)entry.nElement;
    // An entry with group and element 0 names no element: its suffix is fixed text, shown for any
    // data set.
    if (group == 0 && element == 0) return entry.strSuffix;
    const CStringA charset = ds.GetCodePageString();
    CDicomTag* tag = ds.GetTag(group, element);
    // Manufacturer and model name share one rule, so an entry for either element yields the same
    // text. Prefix and suffix are not applied here.
    if ((group == 0x0008 && element == 0x0070) || (group == 0x0008 && element == 0x1090))
    {
        const NSString maker =
            ds.GetTag(0x0008, 0x0070)
                ? Decode(ds, ds.GetTag(0x0008, 0x0070)->DataToCString(charset), "LO").trimmed()
                : NSString();
        const NSString model =
            ds.GetTag(0x0008, 0x1090)
                ? Decode(ds, ds.GetTag(0x0008, 0x1090)->DataToCString(charset), "LO").trimmed()
                : NSString();
        // The limit counts both names without the space between them: 10 and 20 characters are
        // joined into 31, while 10 and 21 leave the model alone.
        if (!maker.isEmpty() && !model.isEmpty() && maker.size() + model.size() <= 30)
            return maker + QLatin1Char(' ') + model;
        return model.isEmpty() ? maker : model;
    }
    if (group == 0x0020 && element == 0x0062)
    {
        // Image laterality is spelled out for L and R; any other value, or a missing element,
        // gives no text.
        const CStringA side = tag ? tag->GetAsciiString().Trim() : CStringA();
        if (side == "L") return QStringLiteral("LEFT");
        if (side == "R") return QStringLiteral("RIGHT");
        return {};
    }
    NSString value;
    // Reconstruction diameter. The computed fallback serves an absent element only; one that is
    // present but blank ends with no text.
    if (group == 0x0018 && element == 0x1100)
    {
        if (tag)
            value = QString::fromLatin1(tag->GetAsciiString().Trim().GetString());
        else
        {
            // The field of view the file's own columns span, at its column spacing as stored.
            double columnSpacing = 0, rowSpacing = 0;
            // 512 columns at a spacing of 0.5 give "256.00", which Number below shortens to "256";
            // at 0.7 they give "358.40", which stays.
            if (ds.m_nColumns > 0 && ds.GetPixelSpacing(frame, columnSpacing, rowSpacing))
                value = QString::asprintf("%.2f", ds.m_nColumns * columnSpacing);
        }
        if (value.isEmpty()) return {};
        return entry.strPrefix + Number(std::atof(value.toLatin1().constData())) + entry.strSuffix;
    }
    if (!tag) return {};
    const CStringA vr = tag->GetVR();
    CStringA raw = tag->DataToCString(charset);
    // Trim changes raw in place, which is harmless because raw is a local copy. The numeric branch
    // tests for blank text first, since atof would turn it into a 0 that the file does not hold.
    // For several values parted by backslashes atof stops at the first backslash, so the first
    // value alone is shown.
    if (vr == "DA")
        value = NSUtilities::formatDate(raw.Trim());
    else if (vr == "TM")
        value = NSUtilities::formatTime(raw.Trim());
    else if (vr == "DS" || vr == "FL" || vr == "OF" || vr == "FD")
        value = raw.Trim().IsEmpty() ? NSString() : Number(std::atof(raw.GetString()));
    else
    {
        // The caret parts the components of a person's name. Spaces replace it, and those left at
        // the end by empty components go with the trim below.
        if (vr == "PN") raw.Replace('^', ' ');
        value = Decode(ds, raw, vr.GetString());
    }
    value = value.trimmed();
    if (value.isEmpty()) return {};
    return entry.strPrefix + value + entry.strSuffix;
}
} // namespace

// Turns "20240131" and "2024.01.31" alike into "2024/01/31". Text of another length, or whose
// numbers cannot be read, comes back unchanged, so the viewer still shows what the file holds.
NSString NSUtilities::formatDate(const CStringA& date)
{
    const NSString input = QString::fromLatin1(date.GetString());
    int year = 0, month = 0, day = 0, read = 0;
    char separator1 = 0, separator2 = 0;
    if (date.GetLength() == 8)
        read = std::sscanf(date.GetString(), "%4d%2d%2d", &year, &month, &day);
    else if (date.GetLength() == 10)
        read =
            std::sscanf(date.GetString(), "%4d%1c%2d%1c%2d", &year, &separator1, &month, &separator2, &day) -
            2;
    else
        return input;
    // Both forms must reach 3 here. The ten-character scan also counts its two separators, so a
    // full read of 5 less 2 gives 3, and a scan that stops early stays below it.
    if (read != 3) return input;
    return QString::asprintf("%d/%02d/%02d", year, month, day);
}

// Accepts exactly six digits, or six digits followed by a point: "093015" becomes "09:30:15" and
// "093015.05" becomes "09:30:15.05". Shorter times such as "0930", and text already holding
// colons, are returned as they are.
NSString NSUtilities::formatTime(const CStringA& time)
{
    const NSString input = QString::fromLatin1(time.GetString());
    const int length = time.GetLength();
    const char* text = time.GetString();
    int hours = 0, minutes = 0, seconds = 0;
    if (length == 6)
    {
        if (std::sscanf(text, "%2d%2d%2d", &hours, &minutes, &seconds) != 3) return input;
        return QString::asprintf("%02d:%02d:%02d", hours, minutes, seconds);
    }
    if (length <= 6 || time.Find('.') != 6) return input;
    if (std::sscanf(text, "%2d%2d%2d", &hours, &minutes, &seconds) != 3) return input;
    // The fraction keeps its digits as written, leading zeros included (".05" is not ".5").
    CStringA fraction;
    // Copying stops at the first character that is not a digit, such as a padding space. The cast
    // matters because isdigit is undefined for negative char values.
    for (int k = 7; k < length && std::isdigit((unsigned char)text[k]); ++k)
        fraction += text[k];
    // A point with no digits after it, as in "093015.", is dropped.
    if (fraction.IsEmpty()) return QString::asprintf("%02d:%02d:%02d", hours, minutes, seconds);
    return QString::asprintf("%02d:%02d:%02d.%s", hours, minutes, seconds, fraction.GetString());
}

// Name and sex come from the caller, and only the birth date is read from the data set, so a null
// data set still gives a line. Empty parts leave no stray comma: no name, sex "M" and birth date
// 19600507 give "M, 1960/05/07".
NSString NSUtilities::patientLine_name_sex(const CTagArray* ds, const NSString& name, const NSString& sex)
{
    NSString line = name.trimmed();
    if (!sex.isEmpty()) Join(line, sex);
    if (ds)
    {
        const CStringA birth = ds->GetPatientBirthDate();
        if (!birth.IsEmpty()) Join(line, formatDate(birth));
    }
    return line.trimmed();
}

NSString NSUtilities::patientLine(const CTagArray* ds)
{
    if (!ds) return {};
    return patientLine_name_sex(ds, Decode(*ds, ds->GetPatientName(), "PN"),
                                Decode(*ds, ds->GetPatientSex(), "CS"));
}

NSString NSUtilities::seriesLine(const CTagArray* ds)
{
    if (!ds) return {};
    CStringA line = ds->GetSeriesDescription();
    line.Trim();
    CStringA date = ds->GetSeriesDate();
    // The study date stands in only when the series has no date of its own; with neither, the
    // description stands alone.
    if (date.IsEmpty()) date = ds->GetStudyDate();
    NSString decoded = Decode(*ds, line, "LO");
    if (!date.IsEmpty()) Join(decoded, formatDate(date));
    return decoded.trimmed();
}

// The result has a fixed number of slots whatever the list holds: slots beyond the end of the
// list, or whose element has no value, stay empty. The position in the array is the position in
// the list, so empty texts must not be squeezed out.
std::array<NSString, kDefaultAnnotationSlots> NSUtilities::defaultAnnotationTexts(const CTagArray* ds,
                                                                                  unsigned long frame)
{
    std::array<NSString, kDefaultAnnotationSlots> corner;
    if (!ds) return corner;
    const auto found = modality_map.find(ds->GetModality().GetString());
    // Index 0 serves the modalities that the map does not know.
    const int index = found == modality_map.end() ? 0 : found->second;
    const NSMutableArray<NSDefaultAnnotation>& list = g_arDefaultAnnotation[size_t(index)];
    if (!list) return corner;
    for (size_t i = 0; i < corner.size() && i < size_t(list->size()); ++i)
        corner[i] = ElementText(*ds, list->at(i), frame);
    return corner;
}

// Finds the largest size at which each overlay text fits into a share of the tile's width. A width
// of 0 means the image's own columns, and for a data set without columns the width of the stop
// image. Frame -1 leaves the corner annotations out of the measuring. A null data set gives 0.
int NSUtilities::getFontSize_Frame_tileWidth(const CTagArray* ds, long frame, int width)
{
    if (!ds) return 0;
    if (width == 0) width = ds->m_nColumns;
    if (width == 0)
    {
        const NSString stop = NSBundle::mainBundle().pathForResource_ofType(QStringLiteral("stop_image"),
                                                                            QStringLiteral("png"));
        if (!stop.isNull()) width = QImageReader(stop).size().width();
    }
    const long long product = (long long)width * GetAnnotationFontFactor();
    // The factor is a percentage: width 512 and factor 50 give 25600, hence a limit of 256. Below
    // 100 the limit would be 0 or negative, so a fixed size is returned; this also catches the
    // width of -1 that Qt reports for an unreadable image.
    if (product < 100) return 12;
    const double limit = double(product / 100);

    // The sample line is always measured, so a file with short or missing texts does not end up
    // with an oversized font.
    std::vector<NSString> texts = {QStringLiteral("Anonymous^Anonymous, M, 01/01/2000"), patientLine(ds),
                                   seriesLine(ds)};
    if (frame != -1)
        for (const NSString& text : defaultAnnotationTexts(ds, (unsigned long)frame))
            if (!text.isEmpty()) texts.push_back(text);
    const NSString family = GetAnnotationFontName();
    // The size depends only on the texts, the limit, the face and the measurer: views ask again for
    // every tile on every paint, so the answers are kept.
    NSString key = family + QChar(0x1F) + QString::number(limit) + QChar(0x1F) +
                   QString::number(NSStringDrawing::measurerGeneration());
    // The separator keeps different lists apart: without it "AB", "C" and "A", "BC" would build
    // the same key.
    for (const NSString& text : texts)
        key += QChar(0x1F) + text;
    static std::mutex fitsMutex;
    static QHash<NSString, int> fits;
    {
        const std::lock_guard<std::mutex> lock(fitsMutex);
        if (const auto found = fits.constFind(key); found != fits.constEnd()) return found.value();
    }
    // Measuring runs outside the lock, so a slow fit does not block other threads. Two threads may
    // fit the same key at once; they then store the same answer twice.
    const int fitted =
        FontSizeFit::Largest(36, 2,
                             [&](int size)
                             {
                                 const NSFont font = NSFont::fontWithName_size(family, size);
                                 for (const NSString& text : texts)
                                     if (NSStringDrawing::sizeWithFont(text, font).width() > limit)
                                         return false;
                                 return true;
                             });
    const std::lock_guard<std::mutex> lock(fitsMutex);
    // A bound on what is kept: the texts of a long session's files would otherwise pile up.
    if (fits.size() > 4096) fits.clear();
    // Inserting after the possible clear keeps the newest answer.
    fits.insert(key, fitted);
    return fitted;
}

// Returns the text untouched when it fits, else its beginning plus "...". A text of 10 characters
// is first tried as 7 plus the ellipsis, then loses one character per round.
NSString NSUtilities::adjustString_forWidth_withAttributes(const NSString& text, double width,
                                                           const NSFont& font)
{
    const auto fits = [&](const NSString& s)
    { return NSStringDrawing::sizeWithFont(s, font).width() <= width - 1; };
    if (fits(text)) return text;
    // A text of three characters or fewer gives way entirely to the ellipsis.
    NSString kept = text.size() > 3 ? text.left(text.size() - 3) : NSString();
    // The loop also ends when nothing is left, so for a very small width the result is "..." even
    // where that is too wide itself.
    while (!kept.isEmpty() && !fits(kept + QStringLiteral("...")))
        kept.chop(1);
    return kept + QStringLiteral("...");
}
