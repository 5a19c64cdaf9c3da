/*
 * Takes a new canvas size in pixels or in percent of the current size, along with one of nine
 * positions. Typed and stepper edits both end in one of four setters, which work out the matching
 * pixel or percent value, carry the change to the other axis when proportions are constrained, and
 * refresh the controls. The image size has to be set before the window loads, because the fields
 * are filled from it there. The position is an index from 0 to 8 that the combo box and the nine
 * buttons both show. OK reads the pixel fields once more, and closing the window hands the result
 * to the modal run.
 */
#include "NSCanvasSize.h"

#include "NSApplication.h"
#include "NSBox.h"
#include "NSHelpManager.h"
#include "NSNumberFormatter.h"
#include "NSStepper.h"
#include "NSTextField.h"
#include "NSUserOptions.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <climits>
#include <cmath>

namespace
{
// trunc(v + 0.5) kept inside what a canvas size can be, so huge or broken input never wraps.
unsigned long Rounded(double v)
{
    // Written as a negated test so that NaN ends here too, together with zero and negative values.
    // Above zero, 2.4 gives 2 and 2.5 gives 3.
    if (!(v > 0)) return 0;
    const double r = std::trunc(v + 0.5);
    // INT_MAX is the ceiling because the steppers take these values as int.
    return r >= double(INT_MAX) ? (unsigned long)INT_MAX : (unsigned long)r;
}

unsigned long FieldValue(const NSTextField* field)
{
    // A negative number counts as 0 and one beyond INT_MAX as INT_MAX, the same range that Rounded
    // keeps.
    const NSInteger v = field->integerValue();
    return v <= 0 ? 0 : v >= INT_MAX ? (unsigned long)INT_MAX : (unsigned long)v;
}
} // namespace

NSCanvasSize::NSCanvasSize(NSString nibName) : NSWindowController(std::move(nibName)) {}

void NSCanvasSize::setImageWidth_andHeight_andBytesPerPixel(unsigned long width, unsigned long height,
                                                            double bytesPerPixel)
{
    // New and current size start equal, which fits the 100 percent that the window shows when it
    // loads.
    nCurrentWidth = nNewWidth = width;
    nCurrentHeight = nNewHeight = height;
    dBytesPerPixel = bytesPerPixel;
}

NSString NSCanvasSize::sizeTitle(const NSString& label, unsigned long width, unsigned long height,
                                 double bytesPerPixel)
{
    // A KB is 1000 bytes here: 512 × 512 at 2 bytes per pixel is 524288 bytes, shown as 524.29 KB.
    // The product is formed in double, so a large size does not wrap.
    return label + QString::asprintf(": %.2f KB", double(width) * double(height) * bytesPerPixel / 1000.0);
}

void NSCanvasSize::windowDidLoad()
{
    closeCode = 0;
    auto whole = std::make_shared<NSNumberFormatter>(); // no fractions, no minus sign
    whole->setMinimum(0);
    for (const char* name :
         {"textFieldNewWidth", "textFieldNewHeight", "textFieldWidthProp", "textFieldHeightProp"})
        if (auto* field = outlet<NSTextField>(name))
        {
            field->setFormatter(whole);
            field->setDelegate(this);
        }
    if (auto* f = outlet<NSTextField>("textFieldCurrentWidth")) f->setIntegerValue(NSInteger(nCurrentWidth));
    if (auto* f = outlet<NSTextField>("textFieldCurrentHeight"))
        f->setIntegerValue(NSInteger(nCurrentHeight));
    nWidthProp = nHeightProp = 100;
    ShowWidth();
    ShowHeight();
    if (auto* box = outlet<NSBox>("boxCurrentSize"))
        box->setTitle(sizeTitle(LoadLocaleText(QStringLiteral("Current Size")), nCurrentWidth, nCurrentHeight,
                                dBytesPerPixel));
    if (auto* box = outlet<NSBox>("boxNewSize"))
        box->setTitle(sizeTitle(LoadLocaleText(QStringLiteral("New Size")), nNewWidth, nNewHeight, dBytesPerPixel));

    const std::pair<const char*, void (NSCanvasSize::*)()> steppers[] = {
        {"stepperNewWidth", &NSCanvasSize::onStepperNewWidth},
        {"stepperNewHeight", &NSCanvasSize::onStepperNewHeight},
        {"stepperWidthProp", &NSCanvasSize::onStepperWidthProp},
        {"stepperHeightProp", &NSCanvasSize::onStepperHeightProp},
    };
    for (const auto& [name, action] : steppers)
        if (auto* stepper = outlet<NSStepper>(name))
            stepper->setAction([this, action = action] { (this->*action)(); });
    for (int k = 1; k <= 9; ++k)
    {
        // The buttons are named 1 to 9 while the array runs from 0 to 8. A button the nib lacks
        // leaves a null entry, which the later loops test for.
        auto* button =
            outlet<QAbstractButton>(QStringLiteral("buttonPosition%1").arg(k).toLatin1().constData());
        m_buttonPosition[size_t(k - 1)] = button;
        if (!button) continue;
        button->setCheckable(true);
        QObject::connect(button, &QAbstractButton::clicked, this, [this, k] { onButtonPosition(k); });
    }
    const std::pair<const char*, void (NSCanvasSize::*)()> buttons[] = {
        {"buttonOK", &NSCanvasSize::buttonOK},
        {"buttonCancel", &NSCanvasSize::buttonCancel},
        {"buttonHelp", &NSCanvasSize::buttonHelp},
    };
    for (const auto& [name, action] : buttons)
        if (auto* button = outlet<QAbstractButton>(name))
            QObject::connect(button, &QAbstractButton::clicked, this,
                             [this, action = action] { (this->*action)(); });

    if (auto* combo = outlet<NSComboBox>("comboPosition"))
    {
        combo->setDelegate(this);
        combo->selectItemAtIndex(4);
    }
    // The middle of the nine, buttonPosition5, is preset here as well as in the combo box, so a
    // window without the combo box starts at the same position.
    m_position = 4;
    for (size_t i = 0; i < m_buttonPosition.size(); ++i)
        if (auto* b = m_buttonPosition[i]) b->setChecked(i == 4);
    EnableOK();
}

// A window without the check box counts as unconstrained.
bool NSCanvasSize::Constrained() const
{
    const auto* box = outlet<QCheckBox>("checkBoxConstrainProportions");
    return box && box->isChecked();
}

// The field being typed in is passed over, since writing to it would replace the user's
// half-finished entry. The steppers are set in any case, so the next click goes on from the typed
// value.
void NSCanvasSize::ShowWidth()
{
    if (auto* f = outlet<NSTextField>("textFieldNewWidth"); f && f != m_editing)
        f->setIntegerValue(NSInteger(nNewWidth));
    if (auto* f = outlet<NSTextField>("textFieldWidthProp"); f && f != m_editing)
        f->setIntegerValue(NSInteger(nWidthProp));
    if (auto* s = outlet<NSStepper>("stepperNewWidth")) s->setIntValue(int(nNewWidth));
    if (auto* s = outlet<NSStepper>("stepperWidthProp")) s->setIntValue(int(nWidthProp));
}

void NSCanvasSize::ShowHeight()
{
    if (auto* f = outlet<NSTextField>("textFieldNewHeight"); f && f != m_editing)
        f->setIntegerValue(NSInteger(nNewHeight));
    if (auto* f = outlet<NSTextField>("textFieldHeightProp"); f && f != m_editing)
        f->setIntegerValue(NSInteger(nHeightProp));
    if (auto* s = outlet<NSStepper>("stepperNewHeight")) s->setIntValue(int(nNewHeight));
    if (auto* s = outlet<NSStepper>("stepperHeightProp")) s->setIntValue(int(nHeightProp));
}

void NSCanvasSize::EnableOK()
{
    if (auto* ok = outlet<QAbstractButton>("buttonOK")) ok->setEnabled(canAccept());
}

// With a current size of 400 × 300, a width of 600 gives a ratio of 1.5 and 150 percent, and when
// constrained also a height of 450.
void NSCanvasSize::setNewWidth(unsigned long width)
{
    nNewWidth = width;
    // A current width of 0 gives the ratio 0 instead of a division by zero.
    const double r = nCurrentWidth ? double(width) / double(nCurrentWidth) : 0.0;
    nWidthProp = Rounded(100.0 * r);
    if (Constrained())
    {
        nHeightProp = nWidthProp;
        // Uses the exact ratio, not the rounded percentage: going from 300 × 200 to a width of 100
        // shows 33 percent but gives a height of 67, where 33 percent would make 66.
        nNewHeight = Rounded(r * double(nCurrentHeight));
    }
    ShowWidth();
    if (Constrained()) ShowHeight();
    EnableOK();
}

// Mirrors setNewWidth with the height leading: at 300 × 200, a height of 50 gives 25 percent and,
// when constrained, a width of 75.
void NSCanvasSize::setNewHeight(unsigned long height)
{
    nNewHeight = height;
    const double r = nCurrentHeight ? double(height) / double(nCurrentHeight) : 0.0;
    nHeightProp = Rounded(100.0 * r);
    if (Constrained())
    {
        nWidthProp = nHeightProp;
        nNewWidth = Rounded(r * double(nCurrentWidth));
    }
    ShowHeight();
    if (Constrained()) ShowWidth();
    EnableOK();
}

// The percentage stays as entered and is not worked out again from the rounded pixels: 33 percent
// of a width of 10 gives 3 pixels, which would read back as 30 percent.
void NSCanvasSize::setWidthProp(unsigned long percent)
{
    nWidthProp = percent;
    nNewWidth = Rounded(double(nCurrentWidth) * double(percent) / 100.0);
    if (Constrained())
    {
        nHeightProp = percent;
        nNewHeight = Rounded(double(percent) / 100.0 * double(nCurrentHeight));
    }
    ShowWidth();
    if (Constrained()) ShowHeight();
    EnableOK();
}

// The height leads here: 50 percent of a height of 7 is 3.5 and becomes 4 pixels. Unless
// constrained, the width and its percentage stay as they are.
void NSCanvasSize::setHeightProp(unsigned long percent)
{
    nHeightProp = percent;
    nNewHeight = Rounded(double(nCurrentHeight) * double(percent) / 100.0);
    if (Constrained())
    {
        nWidthProp = percent;
        nNewWidth = Rounded(double(percent) / 100.0 * double(nCurrentWidth));
    }
    ShowHeight();
    if (Constrained()) ShowWidth();
    EnableOK();
}

void NSCanvasSize::controlTextDidChange(const NSNotification& notification)
{
    auto* field = dynamic_cast<NSTextField*>(notification.object());
    if (!field) return;
    // An empty field is an entry in progress. Reading it as 0 would change the other values while
    // the user is still typing, so only OK is disabled and the numbers stay.
    if (field->stringValue().isEmpty())
    {
        if (auto* ok = outlet<QAbstractButton>("buttonOK")) ok->setEnabled(false);
        return;
    }
    const unsigned long value = FieldValue(field);
    const QString name = field->objectName();
    // Marks the field only while its setter runs, so ShowWidth and ShowHeight skip it. It is
    // cleared afterwards so that a later stepper click updates all the fields.
    m_editing = field;
    if (name == QLatin1String("textFieldNewWidth"))
        setNewWidth(value);
    else if (name == QLatin1String("textFieldNewHeight"))
        setNewHeight(value);
    else if (name == QLatin1String("textFieldWidthProp"))
        setWidthProp(value);
    else if (name == QLatin1String("textFieldHeightProp"))
        setHeightProp(value);
    m_editing = nullptr;
}

// In the four stepper handlers a negative value is raised to 0 before the cast, which would
// otherwise turn it into a huge unsigned number.
void NSCanvasSize::onStepperNewWidth()
{
    if (auto* s = outlet<NSStepper>("stepperNewWidth"))
        setNewWidth((unsigned long)std::max(0, s->intValue()));
}

void NSCanvasSize::onStepperNewHeight()
{
    if (auto* s = outlet<NSStepper>("stepperNewHeight"))
        setNewHeight((unsigned long)std::max(0, s->intValue()));
}

void NSCanvasSize::onStepperWidthProp()
{
    if (auto* s = outlet<NSStepper>("stepperWidthProp"))
        setWidthProp((unsigned long)std::max(0, s->intValue()));
}

void NSCanvasSize::onStepperHeightProp()
{
    if (auto* s = outlet<NSStepper>("stepperHeightProp"))
        setHeightProp((unsigned long)std::max(0, s->intValue()));
}

// With a combo box, the click only selects the item and leaves the rest to the selection
// notification. Without one, the position is set here and the same handler is called directly, so
// the buttons are refreshed by one piece of code.
void NSCanvasSize::onButtonPosition(int k)
{
    if (k < 1 || k > 9) return;
    if (auto* combo = outlet<NSComboBox>("comboPosition"))
        combo->selectItemAtIndex(k - 1);
    else
    {
        m_position = k - 1;
        comboBoxSelectionDidChange(NSNotification(NSComboBoxSelectionDidChangeNotification, nullptr));
    }
}

void NSCanvasSize::comboBoxSelectionDidChange(const NSNotification&)
{
    if (const auto* combo = outlet<NSComboBox>("comboPosition")) m_position = combo->indexOfSelectedItem();
    // A click toggles a checkable button by itself, so all nine are set again from m_position,
    // leaving at most one checked.
    for (size_t i = 0; i < m_buttonPosition.size(); ++i)
        if (auto* b = m_buttonPosition[i]) b->setChecked(long(i) == m_position);
}

void NSCanvasSize::buttonOK()
{
    // The pixel fields have the last word over the computed values; the percentages are not read
    // again.
    if (const auto* f = outlet<NSTextField>("textFieldNewWidth")) nNewWidth = FieldValue(f);
    if (const auto* f = outlet<NSTextField>("textFieldNewHeight")) nNewHeight = FieldValue(f);
    closeCode = 1;
    close();
}

// The new size is not put back to the current one, so a caller has to go by the 0 that runModal
// returns.
void NSCanvasSize::buttonCancel()
{
    closeCode = 0;
    close();
}

void NSCanvasSize::buttonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(
        QStringLiteral("image_image_resize_canvas_size"));
}

void NSCanvasSize::windowWillClose()
{
    // Ends the modal run only when it is this window's own; the close box passes through here with
    // closeCode still 0.
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(closeCode);
}

NSModalResponse NSCanvasSize::runModal()
{
    QWidget* w = window();
    if (!w) return 0;
    closeCode = 0; // an earlier OK does not make a later close box count as OK
    return NSApp->runModalForWindow(w);
}
