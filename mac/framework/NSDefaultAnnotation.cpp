/*
 * Keeps, for each modality, a list of annotation slots: the built-in contents, reading from and
 * writing to the user defaults, and the global array that holds the current lists. A modality code
 * is turned into an index by modality_map, and that index selects the global entry, the built-in
 * table and the storage key. Loading must come before saving, because a list that was never set up
 * is not written.
 */
#include "NSDefaultAnnotation.h"

#include "NSCoder.h"
#include "NSKeyedArchiver.h"
#include "NSKeyedUnarchiver.h"
#include "NSUserDefaults.h"
#include "NSUserOptions.h"

#include <QJsonArray>

// The order is fixed: loadDefaultsOfModality_withTags tests for the positions of CT (0), MR (1)
// and MG (6), and the global lists use the same index.
const char* const modality_names[kDefaultAnnotationModalities] = {"CT", "MR", "US", "NM", "CR", "DX",
                                                                  "MG", "OT", "RF", "DR", "SC", "XA"};

// Built from the names during static initialization, which works because modality_names is
// constant data and ready earlier.
std::map<std::string, int> modality_map = []
{
    std::map<std::string, int> map;
    for (int i = 0; i < kDefaultAnnotationModalities; ++i)
        map.emplace(modality_names[i], i);
    return map;
}();

std::array<NSMutableArray<NSDefaultAnnotation>, kDefaultAnnotationModalities> g_arDefaultAnnotation;

namespace
{
// One row of a built-in table: which position of the list it fills and what goes there. The
// position must be below 13, since it is used without a check.
struct Slot
{
    int slot;
    const char* prefix;
    int group;
    int element;
    const char* suffix;
};

// Fills positions 4 to 9; with the common 0 to 2, a CT list has 3 and 10 to 12 empty.
const Slot kCT[] = {{4, "kV: ", 0x0018, 0x0060, ""}, {5, "mA: ", 0x0018, 0x1151, ""},
                    {6, "", 0x0018, 0x0050, " mm"},  {7, "Tilt: ", 0x0018, 0x1120, ""},
                    {8, "", 0x0018, 0x1150, " ms"},  {9, "DFOV: ", 0x0018, 0x1100, " mm"}};
// The degree sign must be UTF-8 in the compiled literal, because the fill step decodes it with
// fromUtf8.
const Slot kMR[] = {{3, "", 0x0018, 0x1030, ""},
                    {4, "TR: ", 0x0018, 0x0080, " ms"},
                    {5, "TE: ", 0x0018, 0x0081, " ms"},
                    {6, "Field: ", 0x0018, 0x0087, " T"},
                    {7, "Flip Angle: ", 0x0018, 0x1314, "\u00B0"},
                    {8, "Slice Thk: ", 0x0018, 0x0050, " mm"},
                    {9, "Tilt: ", 0x0018, 0x1120, ""},
                    {10, "DFOV: ", 0x0018, 0x1100, " mm"}};
const Slot kMG[] = {
    {3, "Breast: ", 0x0020, 0x0062, ""}, {4, "kV: ", 0x0018, 0x0060, ""}, {5, "mA: ", 0x0018, 0x1151, ""}};
} // namespace

// The key names are the stored format and must match those in initWithCoder, or saved lists lose
// the field.
void NSDefaultAnnotation::encodeWithCoder(NSCoder& coder) const
{
    coder.encodeObject_forKey(strPrefix, QStringLiteral("Prefix"));
    coder.encodeInteger_forKey(nGroup, QStringLiteral("Group"));
    coder.encodeInteger_forKey(nElement, QStringLiteral("Element"));
    coder.encodeObject_forKey(strSuffix, QStringLiteral("Suffix"));
}

void NSDefaultAnnotation::initWithCoder(NSCoder& coder)
{
    strPrefix = coder.decodeObjectForKey(QStringLiteral("Prefix"));
    nGroup = coder.decodeIntegerForKey(QStringLiteral("Group"));
    nElement = coder.decodeIntegerForKey(QStringLiteral("Element"));
    strSuffix = coder.decodeObjectForKey(QStringLiteral("Suffix"));
}

// The index is used unchecked here; readModality_withTags and writeModality test it before they
// call.
NSString NSDefaultAnnotation::keyOfModality(int index)
{
    return LoadLocaleText(QStringLiteral("Default Annotations For Modality %1"))
        .arg(QLatin1String(modality_names[index]));
}

void NSDefaultAnnotation::loadDefaultsOfModality_withTags(int index,
                                                          const NSMutableArray<NSDefaultAnnotation>& tags)
{
    if (index < 0 || index >= kDefaultAnnotationModalities || !tags) return;
    // All 13 positions exist from the start, so rows can be placed by number and gaps stay empty
    // slots.
    std::vector<NSDefaultAnnotation> list(kDefaultAnnotationSlots);
    // These three slots are the same for every modality.
    list[0] = NSDefaultAnnotation(QString(), 0x0008, 0x0080, QString());
    list[1] = NSDefaultAnnotation(QString(), 0x0008, 0x0090, QString());
    list[2] = NSDefaultAnnotation(QString(), 0x0008, 0x0070, QString());
    const auto fill = [&list](const auto& table)
    {
        for (const Slot& s : table)
            list[size_t(s.slot)] = NSDefaultAnnotation(QString::fromUtf8(s.prefix), s.group, s.element,
                                                       QString::fromUtf8(s.suffix));
    };
    // The remaining modalities have no table of their own and get only the three common slots.
    if (index == 0) fill(kCT);
    if (index == 1) fill(kMR);
    if (index == 6) fill(kMG);
    // Appends rather than replaces, so the positions match the slot numbers only when tags was
    // empty before.
    tags->insert(tags->end(), list.begin(), list.end());
}

void NSDefaultAnnotation::readModality_withTags(int index, const NSMutableArray<NSDefaultAnnotation>& tags)
{
    if (index < 0 || index >= kDefaultAnnotationModalities) return;
    const auto values = NSUserDefaults::standardUserDefaults().arrayForKey(keyOfModality(index));
    if (!values)
    {
        loadDefaultsOfModality_withTags(index, tags);
        return;
    }
    // A stored list longer than 13 is kept whole in memory, but writeModality stores only its
    // first 13 entries.
    auto list = NSMutableArrayNew<NSDefaultAnnotation>();
    for (const QJsonValue& v : *values)
        if (auto entry = NSKeyedUnarchiver::unarchiveObjectWithData<NSDefaultAnnotation>(v))
            list->push_back(*entry);
    // The drawing reads the slots by number: a damaged list is padded with empty slots.
    if (list->size() < size_t(kDefaultAnnotationSlots)) list->resize(kDefaultAnnotationSlots);
    g_arDefaultAnnotation[size_t(index)] = list;
}

void NSDefaultAnnotation::readAllDefaultModalities()
{
    for (int i = 0; i < kDefaultAnnotationModalities; ++i)
    {
        // The new empty list is passed in as tags, so the built-in contents land in the global
        // entry too; a stored list replaces that entry instead. Either way it is set afterwards.
        g_arDefaultAnnotation[size_t(i)] = NSMutableArrayNew<NSDefaultAnnotation>();
        readModality_withTags(i, g_arDefaultAnnotation[size_t(i)]);
    }
}

void NSDefaultAnnotation::writeModality(int index)
{
    if (index < 0 || index >= kDefaultAnnotationModalities) return;
    const auto& list = g_arDefaultAnnotation[size_t(index)];
    // A list that was never loaded leaves the stored one untouched.
    if (!list) return;
    QJsonArray a;
    for (size_t i = 0; i < size_t(kDefaultAnnotationSlots); ++i)
        a.append(NSKeyedArchiver::archivedDataWithRootObject(i < list->size() ? (*list)[i]
                                                                              : NSDefaultAnnotation()));
    NSUserDefaults::standardUserDefaults().setObject_forKey(a, keyOfModality(index));
}

void NSDefaultAnnotation::writeAllDefaultModalities()
{
    for (int i = 0; i < kDefaultAnnotationModalities; ++i)
        writeModality(i);
}

void NSDefaultAnnotation::getAnnotationTagsOfModality_withTags(
    const NSString& modality, const NSMutableArray<NSDefaultAnnotation>& tags)
{
    // Uses find rather than [], which would add an unknown code to the map with index 0.
    const auto it = modality_map.find(modality.toStdString());
    if (it == modality_map.end()) return;
    readModality_withTags(it->second, tags);
}

void LoadDefaultAnnotations()
{
    NSDefaultAnnotation::readAllDefaultModalities();
}

void SaveDefaultAnnotations()
{
    NSDefaultAnnotation::writeAllDefaultModalities();
}
