/*
 * Edits eight rectangles as a flat row of 32 number fields. The caller fills rcRect with
 * setRectangles, runModal shows the window, windowDidLoad copies rcRect into the fields, and only
 * onButtonOK copies the fields back for getRectangles. Load, Save and Clear work on the fields
 * alone and never touch rcRect.
 */
#include "NSAnonymizingRectangles.h"

#include "NSApplication.h"
#include "NSHelpManager.h"
#include "NSTextField.h"
#include "NSUserDefaults.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <algorithm>
#include <climits>
#include <cstdlib>

namespace
{
const QString kKey = QStringLiteral("Anonymizing Rectangles");

int Clamped(long long v)
{
    // Pins a value to the range of an int instead of letting the cast cut off bits: 3000000000
    // becomes 2147483647.
    return int(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// The integer a stored entry stands for: a decimal text read from its start, or a number.
int EntryValue(const QJsonValue& v)
{
    // The cast drops the fraction, so 12.7 gives 12.
    if (v.isDouble()) return Clamped((long long)v.toDouble());
    // Reading stops at the first character that is no digit, so "12abc" gives 12. An empty text
    // gives 0, as does an entry that is neither text nor number, since toString() is then empty.
    return Clamped(std::strtoll(v.toString().toUtf8().constData(), nullptr, 10));
}
} // namespace

NSAnonymizingRectangles::NSAnonymizingRectangles(NSString nibName) : NSWindowController(std::move(nibName)) {}

int* NSAnonymizingRectangles::Coordinate(CRect& r, int i)
{
    // Takes the flat field index; the caller picks the rectangle with i / 4. Field 13 is rcRect[3]
    // and 13 % 4 = 1, thus the top of the fourth rectangle.
    switch (i % 4)
    {
    case 0: return &r.left;
    case 1: return &r.top;
    case 2: return &r.right;
    default: return &r.bottom;
    }
}

void NSAnonymizingRectangles::setRectangles(const CRect* rectangles)
{
    // The pointer must lead to eight rectangles; null leaves rcRect unchanged. Call this before
    // the window loads, as the fields are filled from rcRect only in windowDidLoad.
    if (rectangles) std::copy(rectangles, rectangles + kRectangles, rcRect.begin());
}

void NSAnonymizingRectangles::getRectangles(CRect* rectangles) const
{
    if (rectangles) std::copy(rcRect.begin(), rcRect.end(), rectangles);
}

int NSAnonymizingRectangles::FieldValue(int i) const
{
    // A field holding no number counts as 0.
    return textField[size_t(i)] ? Clamped(textField[size_t(i)]->integerValue()) : 0;
}

void NSAnonymizingRectangles::windowDidLoad()
{
    closeCode = 0;
    auto whole = std::make_shared<NSNumberFormatter>(); // whole numbers, signs allowed
    static constexpr const char* kCorner[4] = {"X1", "Y1", "X2", "Y2"};
    for (int i = 0; i < kFields; ++i)
    {
        // Builds the control's name from the flat index: 13 gives "textField4Y1".
        const QByteArray name = QStringLiteral("textField%1%2").arg(i / 4 + 1).arg(kCorner[i % 4]).toLatin1();
        NSTextField* field = outlet<NSTextField>(name.constData());
        // A control that is not found stays in the array as null, which is why the other methods
        // test each entry.
        textField[size_t(i)] = field;
        if (!field) continue;
        field->setFormatter(whole);
        field->setIntegerValue(*Coordinate(rcRect[size_t(i / 4)], i));
    }
    for (int k = 1; k <= kRectangles; ++k)
    {
        const QByteArray name = QStringLiteral("buttonClearRect%1").arg(k).toLatin1();
        if (auto* button = outlet<QAbstractButton>(name.constData()))
            QObject::connect(button, &QAbstractButton::clicked, this, [this, k] { onButtonClearRect(k); });
    }
    const std::pair<const char*, void (NSAnonymizingRectangles::*)()> buttons[] = {
        {"buttonLoad", &NSAnonymizingRectangles::onButtonLoad},
        {"buttonSave", &NSAnonymizingRectangles::onButtonSave},
        {"buttonOK", &NSAnonymizingRectangles::onButtonOK},
        {"buttonCancel", &NSAnonymizingRectangles::onButtonCancel},
        {"buttonHelp", &NSAnonymizingRectangles::onButtonHelp},
    };
    for (const auto& [name, action] : buttons)
        if (auto* button = outlet<QAbstractButton>(name))
            QObject::connect(button, &QAbstractButton::clicked, this, [this, action = action] { (this->*action)(); });
}

void NSAnonymizingRectangles::onButtonClearRect(int rectangle)
{
    if (rectangle < 1 || rectangle > kRectangles) return;
    // Rectangle 3 covers fields 8 to 11.
    for (int i = 4 * (rectangle - 1); i < 4 * rectangle; ++i)
        if (textField[size_t(i)]) textField[size_t(i)]->setIntegerValue(0);
}

void NSAnonymizingRectangles::onButtonLoad()
{
    const auto values = NSUserDefaults::standardUserDefaults().arrayForKey(kKey);
    if (!values) return;
    // A shorter stored list leaves the remaining fields as they are, and entries beyond the 32nd
    // are ignored.
    const qsizetype count = std::min<qsizetype>(values->size(), kFields);
    for (qsizetype i = 0; i < count; ++i)
        if (textField[size_t(i)]) textField[size_t(i)]->setIntegerValue(EntryValue(values->at(i)));
}

void NSAnonymizingRectangles::onButtonSave()
{
    // Stores what the fields show now, as decimal texts that EntryValue can read back. This takes
    // effect at once, so a later Cancel does not undo it.
    QJsonArray a;
    for (int i = 0; i < kFields; ++i)
        a.append(QString::asprintf("%ld", long(FieldValue(i))));
    NSUserDefaults::standardUserDefaults().setObject_forKey(a, kKey);
}

void NSAnonymizingRectangles::onButtonOK()
{
    // The corners are taken as typed, with no swap when X1 is greater than X2.
    for (int i = 0; i < kFields; ++i)
        *Coordinate(rcRect[size_t(i / 4)], i) = FieldValue(i);
    closeCode = 1;
    close();
}

void NSAnonymizingRectangles::onButtonCancel()
{
    closeCode = 0;
    close();
}

void NSAnonymizingRectangles::onButtonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(QStringLiteral("batch_anonymize"));
}

void NSAnonymizingRectangles::windowWillClose()
{
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(closeCode);
}

NSModalResponse NSAnonymizingRectangles::runModal()
{
    QWidget* w = window();
    if (!w) return 0;
    // Without this reset, the close box would report the 1 of an earlier OK.
    closeCode = 0;
    return NSApp->runModalForWindow(w);
}
