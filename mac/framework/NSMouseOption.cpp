/*
 * Holds the mouse settings in three globals and moves them between memory and the user defaults.
 * Loading leaves exactly three records in the list, which the views rely on when they index it by
 * tool group. Saving writes the list and both numbers together, so a missing list is taken to mean
 * that nothing was saved.
 */
#include "NSMouseOption.h"

#include "NSCoder.h"
#include "NSKeyedArchiver.h"
#include "NSKeyedUnarchiver.h"
#include "NSUserDefaults.h"
#include "NSUserOptions.h"

#include <QJsonArray>
#include <algorithm>

NSMutableArray<NSMouseOption> g_arMouseOptions;
NSInteger g_nMiddleScrollType = 2;
NSInteger g_nMouseSensitivity = 50;

namespace
{
constexpr int kRecordCount = 3;

// In record order: with the pan tool, middle is level/window and right is dynamic zoom; with
// level/window, middle is pan and right dynamic zoom; with the zoom tools, middle is level/window
// and right is pan. The wheel changes the image in all three.
std::vector<NSMouseOption> DefaultRecords()
{
    return {NSMouseOption(1, 4, 2), NSMouseOption(0, 4, 2), NSMouseOption(1, 0, 2)};
}

// A decimal text (as written) or a number; nothing when absent or empty.
std::optional<NSInteger> ReadDecimal(const QString& key)
{
    // The raw value is looked at first so that a missing entry is told apart from a real 0.
    // SaveMouseOptions writes text; a stored number is accepted as well and loses its fraction.
    const QJsonValue v = NSUserDefaults::standardUserDefaults().objectForKey(key);
    if (v.isDouble()) return NSInteger(v.toDouble());
    if (!v.isString() || v.toString().trimmed().isEmpty()) return std::nullopt;
    return NSUserDefaults::standardUserDefaults().integerForKey(key);
}
} // namespace

void NSMouseOption::encodeWithCoder(NSCoder& coder) const
{
    coder.encodeInteger_forKey(middleTool, QStringLiteral("Middle Tool"));
    coder.encodeInteger_forKey(rightTool, QStringLiteral("Right Tool"));
    coder.encodeInteger_forKey(middleScroll, QStringLiteral("Middle Scroll"));
}

void NSMouseOption::initWithCoder(NSCoder& coder)
{
    middleTool = coder.decodeIntegerForKey(QStringLiteral("Middle Tool"));
    rightTool = coder.decodeIntegerForKey(QStringLiteral("Right Tool"));
    middleScroll = coder.decodeIntegerForKey(QStringLiteral("Middle Scroll"));
}

void LoadMouseOptionsDefaults()
{
    g_arMouseOptions = std::make_shared<std::vector<NSMouseOption>>(DefaultRecords());
    g_nMiddleScrollType = 2;
    g_nMouseSensitivity = 50;
}

void LoadMouseOptions()
{
    const auto values = NSUserDefaults::standardUserDefaults().arrayForKey(QStringLiteral("Mouse Options"));
    if (!values)
    {
        // This resets the two numbers as well, and their own keys are not read.
        LoadMouseOptionsDefaults();
        return;
    }
    // The views index the three records directly: missing ones take their defaults, extras are dropped.
    auto list = NSMutableArrayNew<NSMouseOption>();
    for (const QJsonValue& v : *values)
        if (auto record = NSKeyedUnarchiver::unarchiveObjectWithData<NSMouseOption>(v))
            list->push_back(*record);
    const std::vector<NSMouseOption> defaults = DefaultRecords();
    // With two readable records stored, both are kept and record 2 becomes (1, 0, 2); with five,
    // the first three remain.
    list->resize(std::min<size_t>(list->size(), kRecordCount));
    for (size_t i = list->size(); i < kRecordCount; ++i)
        list->push_back(defaults[i]);
    g_arMouseOptions = list;
    // Without a usable entry the global keeps the value it has at this moment.
    if (auto scroll = ReadDecimal(QStringLiteral("Mouse Middle Scroll Type"))) g_nMiddleScrollType = *scroll;
    if (auto sensitivity = ReadDecimal(QStringLiteral("Mouse Sensitivity")))
        g_nMouseSensitivity = *sensitivity;
}

void SaveMouseOptions()
{
    // Before any load there is no list, and nothing is written over the stored settings.
    if (!g_arMouseOptions) return;
    QJsonArray a;
    for (const NSMouseOption& record : *g_arMouseOptions)
        a.append(NSKeyedArchiver::archivedDataWithRootObject(record));
    NSUserDefaults& d = NSUserDefaults::standardUserDefaults();
    d.setObject_forKey(a, QStringLiteral("Mouse Options"));
    d.setObject_forKey(QString::number(g_nMiddleScrollType), QStringLiteral("Mouse Middle Scroll Type"));
    d.setObject_forKey(QString::number(g_nMouseSensitivity), QStringLiteral("Mouse Sensitivity"));
}

int GetMouseSensitivity()
{
    // The global keeps the raw value; only the result is limited, so 0 gives 1 and 250 gives 100.
    return int(std::clamp<NSInteger>(g_nMouseSensitivity, 1, 100));
}
