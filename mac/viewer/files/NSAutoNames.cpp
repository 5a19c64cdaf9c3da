/*
 * Keeps two prefixes with running numbers in the user defaults and turns them into names such as
 * "ANONYMOUS^000001". The static functions work without a window: getNextAutoName_andID reads the
 * store, formats a pair and writes the advanced numbers back. The window edits the same four
 * texts, reading them in windowDidLoad and writing them in buttonOK. Both sides go through
 * readStore and writeStore, so the order of the four entries must stay the same everywhere.
 */
#include "NSAutoNames.h"

#include "NSApplication.h"
#include "NSHelpManager.h"
#include "NSTextField.h"
#include "NSUserDefaults.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <climits>
#include <cstdlib>

namespace
{
const QString kKey = QStringLiteral("Auto Names");
// Entries 2 and 5 are the samples, which are shown but not stored; the other four follow the order
// of Store.
constexpr const char* kFields[6] = {"textFieldName",   "textFieldNameNumber", "textFieldNameSample",
                                    "textFieldID",     "textFieldIDNumber",   "textFieldIDSample"};

long Advanced(long number)
{
    // A number at the top of the range stays there rather than wrapping to a negative one.
    return number == LONG_MAX ? number : number + 1;
}
} // namespace

NSAutoNames::Store NSAutoNames::defaultStore()
{
    return {QStringLiteral("ANONYMOUS"), QStringLiteral("1"), QStringLiteral("OPERATOR1"), QStringLiteral("1")};
}

NSAutoNames::Store NSAutoNames::readStore()
{
    const auto values = NSUserDefaults::standardUserDefaults().arrayForKey(kKey);
    // A list of any other length is dropped as a whole, not filled up with single defaults.
    if (!values || values->size() != 4) return defaultStore();
    Store store;
    for (qsizetype i = 0; i < 4; ++i)
    {
        const QJsonValue v = values->at(i);
        // An entry stored as a number is turned into text, so 7 reads as "7".
        store[size_t(i)] = v.isString() ? v.toString() : v.toVariant().toString();
    }
    return store;
}

void NSAutoNames::writeStore(const Store& store)
{
    QJsonArray a;
    for (const NSString& s : store)
        a.append(s);
    NSUserDefaults::standardUserDefaults().setObject_forKey(a, kKey);
}

long NSAutoNames::numberValue(const NSString& text)
{
    const QByteArray bytes = text.toUtf8();
    // strtol clamps to the range of a long and gives 0 when no digits follow the sign.
    return std::strtol(bytes.constData(), nullptr, 10);
}

NSString NSAutoNames::formatName(const NSString& prefix, long number)
{
    // The width of six includes a sign: 1 gives "000001", -5 gives "-00005", and 1234567 keeps its
    // seven digits.
    return prefix + QStringLiteral("^") + QString::asprintf("%06ld", number);
}

NSAutoNames::NSAutoNames(NSString nibName) : NSWindowController(std::move(nibName)) {}

void NSAutoNames::getNextAutoName_andID(CStringA& name, CStringA& identifier)
{
    // With nothing stored, the first call returns ANONYMOUS^000001 and OPERATOR1^000001 and stores
    // "2" for both numbers. The numbers are written back without padding, so a typed "007" becomes
    // "8".
    Store store = readStore();
    const long nameNumber = numberValue(store[1]);
    const long idNumber = numberValue(store[3]);
    name = CStringA(formatName(store[0], nameNumber).toUtf8().constData());
    identifier = CStringA(formatName(store[2], idNumber).toUtf8().constData());
    store[1] = QString::asprintf("%ld", Advanced(nameNumber));
    store[3] = QString::asprintf("%ld", Advanced(idNumber));
    writeStore(store);
}

void NSAutoNames::windowDidLoad()
{
    closeCode = 0;
    // The number fields are filtered as the user types (controlTextDidChange) rather than refused by a
    // formatter, so a pasted text loses what is not a digit or sign instead of being turned away.
    for (const char* name : {"textFieldNameNumber", "textFieldIDNumber"})
        if (auto* field = outlet<NSTextField>(name)) field->setDelegate(this);
    const Store store = readStore();
    textName = store[0];
    textNameNumber = store[1];
    // Uses the same formatting as getNextAutoName_andID, so the sample shows the name that would
    // be handed out next from the stored values.
    textNameSample = formatName(store[0], numberValue(store[1]));
    textID = store[2];
    textIDNumber = store[3];
    textIDSample = formatName(store[2], numberValue(store[3]));
    // Matched with kFields by index, so both lists must keep the same order.
    const NSString* texts[6] = {&textName, &textNameNumber, &textNameSample, &textID, &textIDNumber, &textIDSample};
    for (int i = 0; i < 6; ++i)
        if (auto* field = outlet<NSTextField>(kFields[i])) field->setStringValue(*texts[i]);

    const std::pair<const char*, void (NSAutoNames::*)()> buttons[] = {
        {"buttonOK", &NSAutoNames::buttonOK},
        {"buttonCancel", &NSAutoNames::buttonCancel},
        {"buttonHelp", &NSAutoNames::buttonHelp},
    };
    for (const auto& [name, action] : buttons)
        if (auto* button = outlet<QAbstractButton>(name))
            QObject::connect(button, &QAbstractButton::clicked, this, [this, action = action] { (this->*action)(); });
}

void NSAutoNames::controlTextDidChange(const NSNotification& notification)
{
    auto* field = qobject_cast<QLineEdit*>(notification.object());
    if (!field) return;
    // Besides picking the two number fields, this test is what makes the static_cast below valid:
    // past it, the object is known to be one of the NSTextField outlets.
    if (field != outlet<NSTextField>("textFieldNameNumber") && field != outlet<NSTextField>("textFieldIDNumber"))
        return;
    const QString text = field->text();
    // The filter looks at single characters, not at the form of the number: "12a-3" becomes
    // "12-3", which numberValue later reads as 12.
    QString kept;
    for (QChar c : text)
        if (c == QChar(0x08) || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-') kept.append(c);
    // Writes only if something was dropped. Text that has been filtered once passes unchanged, so
    // a notification caused by this write would not lead to another.
    if (kept != text) static_cast<NSTextField*>(field)->setStringValue(kept);
}

void NSAutoNames::buttonOK()
{
    Store store;
    // Skips the two samples, so that index i fits both Store and the defaults.
    const char* names[4] = {kFields[0], kFields[1], kFields[3], kFields[4]};
    const Store defaults = defaultStore();
    for (size_t i = 0; i < 4; ++i)
    {
        const auto* field = outlet<NSTextField>(names[i]);
        store[i] = field ? field->stringValue() : NSString();
        // Only an empty text is replaced: a cleared ID prefix is stored as OPERATOR1, while a lone
        // "-" is stored as typed and counts as 0.
        if (store[i].isEmpty()) store[i] = defaults[i];
    }
    writeStore(store);
    closeCode = 1;
    close();
}

void NSAutoNames::buttonCancel()
{
    closeCode = 0;
    close();
}

void NSAutoNames::buttonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(QStringLiteral("options_anonymizing_options"));
}

void NSAutoNames::windowWillClose()
{
    // The window may close while another window is modal, and that loop must not be ended from
    // here.
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(closeCode);
}

NSModalResponse NSAutoNames::runModal()
{
    QWidget* w = window();
    if (!w) return 0;
    // Comes after window(), which may load the window, and before the loop, so the close box
    // returns 0 even after an earlier OK.
    closeCode = 0;
    return NSApp->runModalForWindow(w);
}
