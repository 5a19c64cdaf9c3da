/*
 * Holds the viewer's display options as globals, loads and saves them through the user defaults,
 * and gives the rest of the program getters for them. installFrontEndServices hands the core
 * callbacks that read these globals at call time, so a changed option takes effect without
 * installing again. Load functions check what they read and fall back to a default or to the
 * present value; the frame range setters save at once. The last part translates interface texts
 * and formats, and makes sure that a translated format still fits its arguments.
 */
#include "NSUserOptions.h"

#include "CAnnotation.h"
#include "CDicomDir.h"
#include "CDicomFile.h"
#include "CLocale.h"
#include "DicomImage.h"
#include "DicomLib.h"
#include "FontSizeFit.h"
#include "NSBundle.h"
#include "NSDicomString.h"
#include "NSFont.h"
#include "NSKeyedArchiver.h"
#include "NSKeyedUnarchiver.h"
#include "NSStringDrawing.h"
#include "NSTool.h"
#include "NSUserDefaults.h"

#include <QJsonArray>
#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>

bool bViewAnnotations = true;
bool bViewTextAndArrows = true;
bool bViewMeasurements = true;
bool bViewSelections = true;
bool bViewKeptSelections = true;
bool bViewRegionsOfInterest = true;
bool bViewOverlays = true;
// These five hold until LoadFrameRangeOptions finds a complete stored list, and so decide how a
// first run behaves.
bool bApplyZoomToRange = true;
bool bApplySelectionToRange = false;
bool bApplyProcessingToRange = false;
bool bApplyAnnotationsToRange = false;
bool bApplyWindowToRange = true;
bool g_bLoadSeriesAutomatically = false;
bool g_bShowAnnotationsInUS = false;
bool g_bShowAnnotationsInOT = true;
bool g_bDrawShapeCenter = false;
bool bUseSeriesTemplate = false;
CStringA strSeriesTemplateFile;

namespace
{
// These constants must stay above the option globals: initialization within a file runs from top
// to bottom, and the colours and font names below copy them.
const NSColor kOrange = NSColor::colorWithCalibratedRed_green_blue_alpha(1, 0.5, 0, 1);
const NSColor kMagenta = NSColor::colorWithCalibratedRed_green_blue_alpha(1, 0, 1, 1);
const QString kGeneva = QStringLiteral("Geneva");
// The replacement for a missing or out-of-range stored factor; until the load runs, the factors
// are 50.
constexpr int kDefaultFactor = 38;
// This count and the next must equal the number of flags that the matching save function writes,
// since a shorter stored list is ignored.
constexpr int kFrameRangeCount = 5;
constexpr int kOtherCount = 6;
} // namespace

// The colours start at their defaults, so a getter that runs before the load still answers sensibly.
NSColor colorAnnotation = kOrange;
NSColor colorDistance = kOrange;
NSColor colorAngle = kOrange;
NSColor colorROI = kOrange;
NSColor colorPolyline = kOrange;
NSColor colorOverlay = kMagenta;
NSString strAnnotationFontName = kGeneva;
NSString strMeasurementFontName = kGeneva;
int nAnnotationFontFactor = 50;
int nMeasurementFontFactor = 50;
int nAnnotationLineWidth = 1;
NSMutableArray<NSLevelWindow> g_arLevelWindows;
NSString g_nsApplication;

namespace
{
NSUserDefaults& Defaults()
{
    return NSUserDefaults::standardUserDefaults();
}

// Flags passed in are stored as the numbers 0 and 1, which the load functions turn back by
// comparing with 0.
QJsonArray IntArray(std::initializer_list<int> values)
{
    QJsonArray a;
    for (int v : values)
        a.append(v);
    return a;
}

// A colour key: only a missing (or non-numeric) value gives the default; a stored 0 is black.
NSColor ReadColor(const QString& key, const NSColor& fallback)
{
    const QJsonValue v = Defaults().objectForKey(key);
    if (!v.isDouble()) return fallback;
    return UnpackOptionColor(int(Defaults().integerForKey(key)));
}

NSString ReadFontName(const QString& key)
{
    const NSString name = Defaults().stringForKey(key);
    return name.isEmpty() ? kGeneva : name;
}

int ReadFactor(const QString& key)
{
    const NSInteger v = Defaults().integerForKey(key);
    // A value outside 20 to 80 is replaced, not limited: 85 gives 38, not 80.
    return v >= 20 && v <= 80 ? int(v) : kDefaultFactor;
}

_MFONT FontRecord(const NSString& name)
{
    _MFONT font;
    // The face name is kept as ASCII; other characters become '?' and the name is cut to the field.
    const size_t capacity = sizeof(font.lfFaceName) - 1;
    // One byte of the field is kept back for the terminator. The loop runs over UTF-16 units, so
    // "Zürich" becomes "Z?rich", and a character stored as a surrogate pair becomes two question
    // marks.
    size_t n = 0;
    for (QChar c : name)
    {
        if (n == capacity) break;
        font.lfFaceName[n++] = c.unicode() < 128 ? char(c.unicode()) : '?';
    }
    font.lfFaceName[n] = 0;
    return font;
}

// The font size at which a sample patient line takes up about factor percent of the image width.
// An image 512 wide with factor 50 gives 25600, so the sample may be 256 wide.
int FontSize(int imageWidth, int factor, const NSString& family)
{
    const int product = imageWidth * factor;
    // A product below 100 in size would divide down to a target width of 0, which no text can fit.
    if (product > -100 && product < 100) return 0;
    const int targetWidth = product / 100;
    // Every frame of an export asks for the same few sizes, and each measured size makes the font
    // system load a new face: fitting once per width and family keeps long exports from spending most
    // of their time in font matching. Installed fonts do not change while the program runs.
    static std::mutex lock;
    static std::map<std::pair<int, QString>, int> fitted;
    // The factor counts only through the target width, so 512 at factor 50 and 1024 at factor 25
    // share the entry for 256. A changed factor or font simply leads to another key, and nothing
    // has to be cleared.
    const std::pair<int, QString> key(targetWidth, family);
    {
        // The lock is held for the search only. Measuring runs outside it, so threads whose size
        // is already known do not wait for one that is still fitting.
        const std::lock_guard<std::mutex> guard(lock);
        const auto found = fitted.find(key);
        if (found != fitted.end()) return found->second;
    }
    const double target = double(targetWidth);
    static const QString sample = QStringLiteral("Anonymous^Anonymous, M, 01/01/2000");
    // The test passes while the sample, set at the tried size, is no wider than the target.
    const int size = FontSizeFit::Largest(
        144, 2,
        [&](int size) {
            return NSStringDrawing::sizeWithFont(sample, NSFont::fontWithName_size(family, size)).width() <=
                   target;
        });
    const std::lock_guard<std::mutex> guard(lock);
    // Two threads may have fitted the same key at once; emplace keeps the first entry, and the
    // second thread returns its own result.
    fitted.emplace(key, size);
    return size;
}

// The size of an annotation's text in the annotation font, fitted to the width of the annotation's
// own image. The text is converted from its code page to UTF-8 before it is measured, and
// fractions of the size are cut off.
CSize TextExtent(CAnnotation& annotation, CStringA codePage)
{
    const NSFont font = NSFont::fontWithName_size(strAnnotationFontName,
                                                  GetAnnotationFontSize(int(annotation.GetImageWidth())));
    const char* text = annotation.GetText();
    // A null text is measured as an empty one, because a string cannot be built from a null
    // pointer.
    const CStringA utf8 = NSDicomString::getString_ofCodepage(text ? text : "", codePage);
    const NSSize size = NSStringDrawing::sizeWithFont(QString::fromUtf8(utf8.GetString()), font);
    return CSize(int(size.width()), int(size.height()));
}
} // namespace

NSUserOptions::NSUserOptions()
{
    // Creating the options object is enough to connect the core; repeating it just sets the same
    // entries again.
    installFrontEndServices();
}

void NSUserOptions::installFrontEndServices()
{
    // Changes a copy of the present table, so entries not named here keep their functions.
    FrontEndServices s = GetFrontEndServices();
    s.getViewOverlays = [] { return bViewOverlays; };
    s.getOverlayColor = [] { return PackOptionColor(colorOverlay); };
    s.getApplyProcessingToRange = [] { return bApplyProcessingToRange; };
    s.getApplySelectionToRange = [] { return bApplySelectionToRange; };
    s.getApplyAnnotationsToRange = [] { return bApplyAnnotationsToRange; };
    s.getAnnotationColor = [] { return PackOptionColor(colorAnnotation); };
    s.getDistanceColor = [] { return PackOptionColor(colorDistance); };
    s.getAngleColor = [] { return PackOptionColor(colorAngle); };
    s.getAnnotationFont = [] { return FontRecord(strAnnotationFontName); };
    s.getMeasurementFont = [] { return FontRecord(strMeasurementFontName); };
    s.getTextExtent = TextExtent;
    // The table must be stored before the image bridge is installed: the bridge fetches it again
    // and adds to it, and storing this copy later would undo the bridge's entries.
    SetFrontEndServices(s);
    DicomImage::installImageBridge();
}

// Red goes into the low byte, green into the second and blue into the third; alpha is dropped.
// Adding 0.5 rounds to the nearest step: orange (1, 0.5, 0) gives 255, 128 and 0, packed as
// 0x0080FF.
int PackOptionColor(const NSColor& color)
{
    const auto component = [](double v) { return int(v * 255 + 0.5) & 255; };
    return component(color.redComponent()) | component(color.greenComponent()) << 8 |
           component(color.blueComponent()) << 16;
}

NSColor UnpackOptionColor(int packed)
{
    // The reverse of PackOptionColor, with full opacity. Packing the result gives the same number
    // again, so repeated loading and saving does not shift a colour.
    return NSColor::colorWithCalibratedRed_green_blue_alpha(
        (packed & 255) / 255.0, ((packed >> 8) & 255) / 255.0, ((packed >> 16) & 255) / 255.0, 1);
}

void LoadFrameRangeOptions()
{
    const auto values = Defaults().arrayForKey(QStringLiteral("Frame Range Options"));
    // An incomplete list is ignored as a whole, so the flags never mix stored and present values;
    // entries after the fifth are not read.
    if (!values || values->size() < kFrameRangeCount) return;
    // The list has no names, only positions: this order must be the one in SaveFrameRangeOptions,
    // or the flags change places.
    bool* targets[kFrameRangeCount] = {&bApplyZoomToRange, &bApplySelectionToRange, &bApplyProcessingToRange,
                                       &bApplyAnnotationsToRange, &bApplyWindowToRange};
    for (int i = 0; i < kFrameRangeCount; ++i)
        *targets[i] = values->at(i).toDouble() != 0;
}

void SaveFrameRangeOptions()
{
    Defaults().setObject_forKey(IntArray({bApplyZoomToRange, bApplySelectionToRange, bApplyProcessingToRange,
                                          bApplyAnnotationsToRange, bApplyWindowToRange}),
                                QStringLiteral("Frame Range Options"));
}

void LoadOtherOptions()
{
    const auto values = Defaults().arrayForKey(QStringLiteral("Other Options"));
    // This return also skips the dictionary file below, which SaveOtherOptions writes along with
    // the list.
    if (!values || values->size() < kOtherCount) return;
    // Same order as in SaveOtherOptions. Two of the targets are not options of this file but
    // switches that the DICOM code owns.
    bool* targets[kOtherCount] = {&g_bLoadSeriesAutomatically,       &g_bShowAnnotationsInUS,
                                  &g_bShowAnnotationsInOT,           &g_bUseExtDictionary,
                                  &CDicomDir::m_bUseSizesInDICOMDIR, &g_bDrawShapeCenter};
    for (int i = 0; i < kOtherCount; ++i)
        *targets[i] = values->at(i).toDouble() != 0;
    // Without the key the present file name stays; a stored empty name does replace it.
    if (Defaults().hasKey(QStringLiteral("External Dictionary")))
        g_strExtDictionaryFile =
            Defaults().stringForKey(QStringLiteral("External Dictionary")).toUtf8().constData();
}

void SaveOtherOptions()
{
    Defaults().setObject_forKey(
        IntArray({g_bLoadSeriesAutomatically, g_bShowAnnotationsInUS, g_bShowAnnotationsInOT,
                  g_bUseExtDictionary, CDicomDir::m_bUseSizesInDICOMDIR, g_bDrawShapeCenter}),
        QStringLiteral("Other Options"));
    Defaults().setObject_forKey(QString::fromUtf8(g_strExtDictionaryFile.GetString()),
                                QStringLiteral("External Dictionary"));
    // Stored one higher than the setting, here and for the next key, so whoever reads these keys
    // has to subtract one.
    Defaults().setInteger_forKey(CDicomDir::m_bOneSeriesPerUSFile + 1,
                                 QStringLiteral("One Series Per US File"));
    Defaults().setInteger_forKey(CDicomDir::m_bOneSeriesPerMGFile + 1,
                                 QStringLiteral("One Series Per MG File"));
}

// Each value falls back by itself, so one bad entry does not cost the user the others.
void LoadAnnotationProperties()
{
    colorAnnotation = ReadColor(QStringLiteral("Annotation Color"), kOrange);
    colorDistance = ReadColor(QStringLiteral("Distance Color"), kOrange);
    colorAngle = ReadColor(QStringLiteral("Angle Color"), kOrange);
    colorROI = ReadColor(QStringLiteral("ROI Color"), kOrange);
    colorPolyline = ReadColor(QStringLiteral("Polyline Color"), kOrange);
    colorOverlay = ReadColor(QStringLiteral("Overlay Color"), kMagenta);
    strAnnotationFontName = ReadFontName(QStringLiteral("Annotation Font Name"));
    strMeasurementFontName = ReadFontName(QStringLiteral("Measurement Font Name"));
    nAnnotationFontFactor = ReadFactor(QStringLiteral("Annotation Font Factor"));
    nMeasurementFontFactor = ReadFactor(QStringLiteral("Measurement Font Factor"));
    const NSInteger width = Defaults().integerForKey(QStringLiteral("Annotation Line Width"));
    // A width outside 1 to 4 becomes 1, so 9 does not turn into 4.
    nAnnotationLineWidth = width >= 1 && width <= 4 ? int(width) : 1;
}

// Values are written as they are; the limits apply on loading, so a factor of 90 saved here comes
// back as 38.
void SaveAnnotationProperties()
{
    NSUserDefaults& d = Defaults();
    d.setInteger_forKey(PackOptionColor(colorAnnotation), QStringLiteral("Annotation Color"));
    d.setInteger_forKey(PackOptionColor(colorDistance), QStringLiteral("Distance Color"));
    d.setInteger_forKey(PackOptionColor(colorAngle), QStringLiteral("Angle Color"));
    d.setInteger_forKey(PackOptionColor(colorROI), QStringLiteral("ROI Color"));
    d.setInteger_forKey(PackOptionColor(colorPolyline), QStringLiteral("Polyline Color"));
    d.setInteger_forKey(PackOptionColor(colorOverlay), QStringLiteral("Overlay Color"));
    d.setObject_forKey(strAnnotationFontName, QStringLiteral("Annotation Font Name"));
    d.setObject_forKey(strMeasurementFontName, QStringLiteral("Measurement Font Name"));
    d.setInteger_forKey(nAnnotationFontFactor, QStringLiteral("Annotation Font Factor"));
    d.setInteger_forKey(nMeasurementFontFactor, QStringLiteral("Measurement Font Factor"));
    d.setInteger_forKey(nAnnotationLineWidth, QStringLiteral("Annotation Line Width"));
}

void LoadAnonymizingOptions()
{
    // Each option is switched on before anything is read. Only a stored 0 turns one off, so a
    // missing or shorter list leaves the rest on.
    std::fill(std::begin(g_uAnonOptions), std::end(g_uAnonOptions), 1);
    const auto values = Defaults().arrayForKey(QStringLiteral("Anonymizing Options"));
    if (!values) return;
    // Limits the loop to the options that exist, so a longer stored list cannot write past the
    // array.
    const qsizetype count = std::min<qsizetype>(values->size(), kAnonOptionCount);
    for (qsizetype i = 0; i < count; ++i)
        g_uAnonOptions[i] = values->at(i).toDouble() != 0 ? 1 : 0;
}

void SaveAnonymizingOptions()
{
    QJsonArray a;
    for (int i = 0; i < kAnonOptionCount; ++i)
        a.append(g_uAnonOptions[i] ? 1 : 0);
    Defaults().setObject_forKey(a, QStringLiteral("Anonymizing Options"));
}

void LoadLevelWindows()
{
    const auto values = Defaults().arrayForKey(QStringLiteral("Level Window Values"));
    // Only a missing list brings the defaults. A stored empty list stays empty, so presets that
    // the user removed do not return.
    if (!values)
    {
        LoadLevelWindowDefaults();
        return;
    }
    auto list = NSMutableArrayNew<NSLevelWindow>();
    for (const QJsonValue& v : *values)
        if (auto preset = NSKeyedUnarchiver::unarchiveObjectWithData<NSLevelWindow>(v))
            list->push_back(*preset);
    // The new list is assigned once it is complete, after entries that could not be read were left
    // out.
    g_arLevelWindows = list;
}

// Each row is title, centre and width. Lung, with centre -500 and width 1500, covers values from
// about -1250 to 250.
void LoadLevelWindowDefaults()
{
    g_arLevelWindows = std::make_shared<std::vector<NSLevelWindow>>(std::vector<NSLevelWindow>{
        {QStringLiteral("CT - Abdomen"), 40, 400},
        {QStringLiteral("CT - Lung"), -500, 1500},
        {QStringLiteral("CT - Bone"), 750, 3500},
        {QStringLiteral("CT - Brain"), 40, 80},
        {QStringLiteral("CT - Pelvis"), 50, 250},
        {QStringLiteral("CT - Mediastinum"), 50, 300},
        {QStringLiteral("CT - Posterior fossa"), 80, 250},
        {QStringLiteral("CT - Cerebrum"), 40, 120},
        {QStringLiteral("US - Low Contrast"), 80, 190},
    });
}

void SaveLevelWindows()
{
    // Without a loaded list the stored presets stay as they are.
    if (!g_arLevelWindows) return;
    QJsonArray a;
    for (const NSLevelWindow& preset : *g_arLevelWindows)
        a.append(NSKeyedArchiver::archivedDataWithRootObject(preset));
    Defaults().setObject_forKey(a, QStringLiteral("Level Window Values"));
}

bool GetApplyZoomToRange()
{
    return bApplyZoomToRange;
}
bool GetApplyWindowToRange()
{
    return bApplyWindowToRange;
}
void SetApplyZoomToRange(bool value)
{
    bApplyZoomToRange = value;
    // This writes all five flags, not just the changed one. LoadFrameRangeOptions must have run
    // before any of these setters, or the other four stored flags are replaced by their starting
    // values.
    SaveFrameRangeOptions();
}
void SetApplySelectionToRange(bool value)
{
    bApplySelectionToRange = value;
    SaveFrameRangeOptions();
}
void SetApplyProcessingToRange(bool value)
{
    bApplyProcessingToRange = value;
    SaveFrameRangeOptions();
}
void SetApplyAnnotationsToRange(bool value)
{
    bApplyAnnotationsToRange = value;
    SaveFrameRangeOptions();
}
void SetApplyWindowToRange(bool value)
{
    bApplyWindowToRange = value;
    SaveFrameRangeOptions();
}

bool GetLoadSeriesAutomatically()
{
    return g_bLoadSeriesAutomatically;
}
bool GetShowAnnotationsInUS()
{
    return g_bShowAnnotationsInUS;
}
bool GetShowAnnotationsInOT()
{
    return g_bShowAnnotationsInOT;
}
bool GetDrawShapeCenter()
{
    return g_bDrawShapeCenter;
}
bool GetUseExtDictionary()
{
    return g_bUseExtDictionary;
}
NSString GetExtDictionaryFile()
{
    return QString::fromUtf8(g_strExtDictionaryFile.GetString());
}
bool GetUseSeriesTemplate()
{
    return bUseSeriesTemplate;
}
CStringA GetSeriesTemplateFile()
{
    return strSeriesTemplateFile;
}

bool GetViewAnnotations()
{
    return bViewAnnotations;
}
bool GetViewKeptSelections()
{
    return bViewKeptSelections;
}
bool GetViewRegionsOfInterest()
{
    return bViewRegionsOfInterest;
}

bool GetViewTextsAndArrows()
{
    const int tool = NSTool::getTool();
    // Tools 21 to 24 show texts and arrows whatever the option says. The option itself is not
    // changed, so it applies again as soon as another tool is chosen.
    return (tool >= 21 && tool <= 24) || bViewTextAndArrows;
}

bool GetViewMeasurements()
{
    const int tool = NSTool::getTool();
    // Tools 23 and 24 also count in GetViewTextsAndArrows: with both options off, tool 23 shows
    // both kinds, while tool 21 shows texts and arrows only.
    return (tool >= 13 && tool <= 16) || tool == 23 || tool == 24 || bViewMeasurements;
}

bool GetViewSelections()
{
    const int tool = NSTool::getTool();
    // The same rule for selections, with tools 4 to 10.
    return (tool >= 4 && tool <= 10) || bViewSelections;
}

int GetPolylineColor()
{
    return PackOptionColor(colorPolyline);
}
int GetLineWidth()
{
    return nAnnotationLineWidth;
}
NSString GetAnnotationFontName()
{
    return strAnnotationFontName;
}
NSString GetMeasurementFontName()
{
    return strMeasurementFontName;
}
int GetAnnotationFontFactor()
{
    return nAnnotationFontFactor;
}
int GetMeasurementFontFactor()
{
    return nMeasurementFontFactor;
}
// Zero for an image too narrow to give a target width, so callers must be ready for a size of 0.
int GetAnnotationFontSize(int imageWidth)
{
    return FontSize(imageWidth, nAnnotationFontFactor, strAnnotationFontName);
}
int GetMeasurementFontSize(int imageWidth)
{
    return FontSize(imageWidth, nMeasurementFontFactor, strMeasurementFontName);
}

NSString LoadLocaleMenuText(const NSString& text)
{
    // The lookup works on UTF-8, and 65001 is the code page number of UTF-8. Mnemonic marks stay
    // in the result, as menus need them.
    const CStringA translated = CLocale::FindText(CStringA(text.toUtf8().constData()));
    return QString::fromUtf8(NSDicomString::getStringSimple_ofCodepage(translated, 65001).GetString());
}

NSString LoadLocaleText(const NSString& text)
{
    const NSString translated = LoadLocaleMenuText(text);
    // Text without a translation comes back exactly as given, '&' included; only a translated text
    // has its mnemonic taken out.
    return translated == text ? text : NSBundle::withoutMnemonic(translated);
}

namespace
{
// The conversions of a printf format in order ("ld", "s", "*", ...), "%%" left out.
std::string FormatConversions(const char* format)
{
    // Each conversion ends with a semicolon so that neighbours cannot run together: "%s: %5.2f of
    // %ld%%" gives "s;f;ld;".
    std::string out;
    for (const char* p = format; *p; ++p)
    {
        if (*p != '%') continue;
        if (p[1] == '%')
        {
            ++p;
            continue;
        }
        ++p;
        // Flags, width and precision take no argument and are skipped, except '*', which reads an
        // int and is therefore recorded: "%*d" gives "*;d;". The test of *p comes first because
        // strchr also finds the terminating zero, and the loop would run past the end of the
        // string.
        while (*p && std::strchr("-+ #0123456789.*", *p))
        {
            if (*p == '*') out += "*;";
            ++p;
        }
        // Length letters are kept, since "%d" and "%ld" read arguments of different sizes.
        while (*p && std::strchr("hlLqjzt", *p))
            out += *p++;
        if (!*p) break;
        out += *p;
        out += ';';
    }
    return out;
}

bool locale_format_matches(const char* key, const char* translation)
{
    // Order counts, because arguments are read by position: "%s %d" and "%d %s" do not match. A
    // numbered conversion such as "%1$s" yields "$;" and so does not match "%s" either.
    return FormatConversions(key) == FormatConversions(translation);
}
} // namespace

NSString CopyOfName(const NSString& name)
{
    const NSString english = QStringLiteral("copy of %1");
    const NSString pattern = LoadLocaleText(english);
    // Checks the English and the translated wording, so a copy named under either is recognized
    // and does not become a copy of a copy: "copy of Lung" stays, "Lung" becomes "copy of Lung". A
    // wording that begins with %1 has an empty prefix and is skipped, since every name contains
    // the empty string.
    for (const NSString& form : {english, pattern})
        if (const NSString prefix = form.section(QStringLiteral("%1"), 0, 0).trimmed();
            !prefix.isEmpty() && name.contains(prefix))
            return name;
    // A translation without the place marker would lose the name, so the English wording is used.
    return pattern.contains(QStringLiteral("%1")) ? pattern.arg(name) : english.arg(name);
}

NSString LoadLocaleFormat(const char* format, ...)
{
    // Must stay a local variable until the text is built, because used may point into its bytes.
    const QByteArray translated = LoadLocaleText(QString::fromUtf8(format)).toUtf8();
    // A row whose conversions differ from its key's is refused by the table check; the key's own
    // conversions are the ones the arguments were written for, so a mismatch falls back to them.
    const char* used =
        locale_format_matches(format, translated.constData()) ? translated.constData() : format;
    va_list args;
    // Names the last fixed parameter, as va_start requires, although the text may be formatted
    // with the translated pattern.
    va_start(args, format);
    const QString text = QString::vasprintf(used, args);
    va_end(args);
    return text;
}
