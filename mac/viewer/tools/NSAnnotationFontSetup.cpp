/*
 * Edits the global annotation options in place while the views show the effect. Two tables tie
 * each colour and number to its control, its global and its copy, so a few index-driven methods
 * serve them. TakeCopies saves the options when the window loads or is shown, picks write to the
 * globals and redraw, and windowWillClose settles the outcome from closeCode: 1 stores the
 * options, another value brings the copies back. The shared colour and font panels call back
 * through closures that hold this controller, so closing the window clears their actions.
 */
#include "NSAnnotationFontSetup.h"

#include "ControllerButtons.h"

#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "NSApplication.h"
#include "NSButtonColor.h"
#include "NSColorPanel.h"
#include "NSColorWell.h"
#include "NSFont.h"
#include "NSFontManager.h"
#include "NSFontPanel.h"
#include "NSHelpManager.h"
#include "NSStepper.h"
#include "NSTextField.h"
#include "NSUserOptions.h"
#include "ViewerDelegate.h"

#include <QAbstractButton>
#include <QLabel>

namespace
{
// Font names are shown, and the font panel preset, at this size; the drawn size comes from the factor.
constexpr double kShownFontSize = 16;

// One colour option: the outlet name of its button, the global that holds the colour in force, and
// the member that keeps the value for Cancel.
struct ColorSlot
{
    const char* button;
    NSColor* option;
    NSColor NSAnnotationFontSetup::*copy;
};

// A row's position is the index the methods below pass: onButtonDefaultROIColor opens slot 3, and
// its picks reach ChangeColor with 3, which writes colorROI. Reordering the rows without changing
// those numbers would send picks to another colour.
const ColorSlot kColors[] = {
    {"buttonAnnotationColor", &colorAnnotation, &NSAnnotationFontSetup::colorAnnotationCopy},
    {"buttonDistanceColor", &colorDistance, &NSAnnotationFontSetup::colorDistanceCopy},
    {"buttonAngleColor", &colorAngle, &NSAnnotationFontSetup::colorAngleCopy},
    {"buttonROIColor", &colorROI, &NSAnnotationFontSetup::colorROICopy},
    {"buttonPolylineColor", &colorPolyline, &NSAnnotationFontSetup::colorPolylineCopy},
    {"buttonOverlayColor", &colorOverlay, &NSAnnotationFontSetup::colorOverlayCopy},
};

// One whole-number option; the stepper holds the value the user changes, and the field only
// displays it.
struct NumberSlot
{
    const char* stepper;
    const char* field;
    int* option;
    int NSAnnotationFontSetup::*copy;
};

// Indexed like the colours: ChangeNumber gets 0 for the annotation factor, 1 for the measurement
// factor and 2 for the line width.
const NumberSlot kNumbers[] = {
    {"stepperAnnotationFontSize", "textFieldAnnotationFontSize", &nAnnotationFontFactor,
     &NSAnnotationFontSetup::nAnnotationFontFactorCopy},
    {"stepperMeasurementFontSize", "textFieldMeasurementFontSize", &nMeasurementFontFactor,
     &NSAnnotationFontSetup::nMeasurementFontFactorCopy},
    {"stepperLineWidth", "textFieldLineWidth", &nAnnotationLineWidth,
     &NSAnnotationFontSetup::nAnnotationLineWidthCopy},
};

// Rebuilds the colour from its components in the calibrated RGB space, so picks, copies and
// restored options share one colour space; alpha is kept.
NSColor Calibrated(const NSColor& c)
{
    return NSColor::colorWithCalibratedRed_green_blue_alpha(c.redComponent(), c.greenComponent(),
                                                            c.blueComponent(), c.alphaComponent());
}

// Returns a reference to the global itself: assigning to the result, as ChangeFont does, changes
// the option at once.
NSString& FontName(bool measurement)
{
    return measurement ? strMeasurementFontName : strAnnotationFontName;
}

void ShowFontName(QLabel* label, const NSString& name)
{
    if (!label) return;
    label->setText(name);
    label->setFont(NSFont::fontWithName_size(name, kShownFontSize).toQFont());
}
} // namespace

NSAnnotationFontSetup::NSAnnotationFontSetup(NSString nibName) : NSWindowController(std::move(nibName)) {}

void NSAnnotationFontSetup::windowDidLoad()
{
    closeCode = 0;
    TakeCopies();
    ConnectButton(*this, "buttonAnnotationColor", [this] { onButtonDefaultAnnotationColor(); });
    ConnectButton(*this, "buttonDistanceColor", [this] { onButtonDefaultDistanceColor(); });
    ConnectButton(*this, "buttonAngleColor", [this] { onButtonDefaultAngleColor(); });
    ConnectButton(*this, "buttonROIColor", [this] { onButtonDefaultROIColor(); });
    ConnectButton(*this, "buttonPolylineColor", [this] { onButtonDefaultPolylineColor(); });
    ConnectButton(*this, "buttonOverlayColor", [this] { onButtonDefaultOverlayColor(); });
    ConnectButton(*this, "buttonAnnotationFont", [this] { onButtonDefaultAnnotationFontName(); });
    ConnectButton(*this, "buttonMeasurementFont", [this] { onButtonDefaultMeasurementFontName(); });
    ConnectButton(*this, "buttonOK", [this] { onButtonOK(); });
    ConnectButton(*this, "buttonCancel", [this] { onButtonCancel(); });
    ConnectButton(*this, "buttonHelp", [this] { onButtonHelp(); });
    // Each closure captures the index by value, since the loop variable is gone when a stepper
    // fires. The fields are read-only, so numbers enter through the steppers alone.
    for (int i = 0; i < int(std::size(kNumbers)); ++i)
    {
        if (auto* stepper = outlet<NSStepper>(kNumbers[i].stepper))
            stepper->setAction([this, i] { ChangeNumber(i); });
        if (auto* field = outlet<NSTextField>(kNumbers[i].field)) field->setEditable(false);
    }
    ShowOptions();
    // The existence check avoids creating the shared panel just to hide it.
    if (NSColorPanel::sharedColorPanelExists()) NSColorPanel::sharedColorPanel().orderOut();
}

// An earlier OK leaves closeCode at 1; unless it is set back to 0 here, the close box would count
// as OK on the next showing.
void NSAnnotationFontSetup::showSetup()
{
    QWidget* w = window();
    if (!w) return;
    // Cancel goes back to what this showing began with, not to the values of the program's start.
    closeCode = 0;
    TakeCopies();
    ShowOptions();
    w->show();
    w->raise();
    w->activateWindow();
}

// Whatever the globals hold at this moment becomes what Cancel restores.
void NSAnnotationFontSetup::TakeCopies()
{
    strAnnotationFontNameCopy = strAnnotationFontName;
    nAnnotationFontFactorCopy = nAnnotationFontFactor;
    strMeasurementFontNameCopy = strMeasurementFontName;
    nMeasurementFontFactorCopy = nMeasurementFontFactor;
    for (const ColorSlot& slot : kColors)
        this->*slot.copy = Calibrated(*slot.option);
    nAnnotationLineWidthCopy = nAnnotationLineWidth;
}

// Mirrors TakeCopies field by field: an option missing here would keep its change after Cancel.
// Only the globals are written, so the caller refreshes the controls with ShowOptions.
void NSAnnotationFontSetup::RestoreCopies()
{
    strAnnotationFontName = strAnnotationFontNameCopy;
    nAnnotationFontFactor = nAnnotationFontFactorCopy;
    strMeasurementFontName = strMeasurementFontNameCopy;
    nMeasurementFontFactor = nMeasurementFontFactorCopy;
    for (const ColorSlot& slot : kColors)
        *slot.option = Calibrated(this->*slot.copy);
    nAnnotationLineWidth = nAnnotationLineWidthCopy;
}

void NSAnnotationFontSetup::ShowOptions()
{
    for (const ColorSlot& slot : kColors)
        if (auto* button = outlet<NSButtonColor>(slot.button)) button->setColor(*slot.option);
    ShowFontName(outlet<QLabel>("labelAnnotationFont"), strAnnotationFontName);
    ShowFontName(outlet<QLabel>("labelMeasurementFont"), strMeasurementFontName);
    for (const NumberSlot& slot : kNumbers)
    {
        if (auto* field = outlet<NSTextField>(slot.field)) field->setIntValue(*slot.option);
        // The stepper must follow the option as well, because ChangeNumber and OK read the number
        // from it; a stale value would overwrite the option.
        if (auto* stepper = outlet<NSStepper>(slot.stepper)) stepper->setIntValue(*slot.option);
    }
}

void NSAnnotationFontSetup::OpenColorPanel(int which)
{
    // Passing false asks for the font panel without creating one.
    if (NSFontPanel* fonts = NSFontManager::sharedFontManager().fontPanel(false)) fonts->orderOut();
    NSColorPanel& panel = NSColorPanel::sharedColorPanel();
    // The panel serves an active colour well before any action: no well may take these picks.
    if (NSColorWell* well = panel.activeWell()) well->deactivate();
    panel.makeKeyAndOrderFront();
    // The action is replaced before the colour is preset, so the preset cannot reach the slot
    // chosen earlier. With which at 2, picks go to colorAngle until another colour button is
    // pressed.
    panel.setAction([this, which](const NSColor& color) { ChangeColor(which, color); });
    if (auto* button = outlet<NSButtonColor>(kColors[which].button)) panel.setColor(button->getColor());
}

// The global is set before the redraw, which needs the new value. The button is updated too,
// because OK reads the colours back from the buttons.
void NSAnnotationFontSetup::ChangeColor(int which, const NSColor& color)
{
    const NSColor chosen = Calibrated(color);
    *kColors[which].option = chosen;
    if (auto* button = outlet<NSButtonColor>(kColors[which].button)) button->setColor(chosen);
    redrawMainWindow();
}

void NSAnnotationFontSetup::onButtonDefaultAnnotationColor()
{
    OpenColorPanel(0);
}
void NSAnnotationFontSetup::onButtonDefaultDistanceColor()
{
    OpenColorPanel(1);
}
void NSAnnotationFontSetup::onButtonDefaultAngleColor()
{
    OpenColorPanel(2);
}
void NSAnnotationFontSetup::onButtonDefaultROIColor()
{
    OpenColorPanel(3);
}
void NSAnnotationFontSetup::onButtonDefaultPolylineColor()
{
    OpenColorPanel(4);
}
void NSAnnotationFontSetup::onButtonDefaultOverlayColor()
{
    OpenColorPanel(5);
}
void NSAnnotationFontSetup::changeAnnotationColor(const NSColor& color)
{
    ChangeColor(0, color);
}
void NSAnnotationFontSetup::changeDistanceColor(const NSColor& color)
{
    ChangeColor(1, color);
}
void NSAnnotationFontSetup::changeAngleColor(const NSColor& color)
{
    ChangeColor(2, color);
}
void NSAnnotationFontSetup::changeROIColor(const NSColor& color)
{
    ChangeColor(3, color);
}
void NSAnnotationFontSetup::changePolylineColor(const NSColor& color)
{
    ChangeColor(4, color);
}
void NSAnnotationFontSetup::changeOverlayColor(const NSColor& color)
{
    ChangeColor(5, color);
}

void NSAnnotationFontSetup::OpenFontPanel(bool measurement)
{
    if (NSColorPanel::sharedColorPanelExists()) NSColorPanel::sharedColorPanel().orderOut();
    NSFontManager& manager = NSFontManager::sharedFontManager();
    // Set before the font is preset below, so a pick can no longer go to the other font name.
    manager.setAction([this, measurement](NSFontManager& m) { ChangeFont(measurement, m); });
    manager.fontPanel(true)->makeKeyAndOrderFront();
    manager.setSelectedFont_isMultiple(NSFont::fontWithName_size(FontName(measurement), kShownFontSize),
                                       false);
}

// Applies the panel's choice to the current face and keeps only the family name: a 24-point pick
// changes the face but leaves the size factor alone. A result without a family name leaves the
// option as it was.
void NSAnnotationFontSetup::ChangeFont(bool measurement, NSFontManager& manager)
{
    NSString& name = FontName(measurement);
    const NSFont font = manager.convertFont(NSFont::fontWithName_size(name, kShownFontSize));
    if (font.familyName().isEmpty()) return;
    name = font.familyName();
    ShowFontName(outlet<QLabel>(measurement ? "labelMeasurementFont" : "labelAnnotationFont"), name);
    redrawMainWindow();
}

void NSAnnotationFontSetup::onButtonDefaultAnnotationFontName()
{
    OpenFontPanel(false);
}
void NSAnnotationFontSetup::onButtonDefaultMeasurementFontName()
{
    OpenFontPanel(true);
}
void NSAnnotationFontSetup::changeAnnotationFont(NSFontManager& manager)
{
    ChangeFont(false, manager);
}
void NSAnnotationFontSetup::changeMeasurementFont(NSFontManager& manager)
{
    ChangeFont(true, manager);
}

// With which at 2 and that stepper at 3, nAnnotationLineWidth becomes 3, the field shows 3 and the
// views are redrawn. Without the stepper nothing changes.
void NSAnnotationFontSetup::ChangeNumber(int which)
{
    const NumberSlot& slot = kNumbers[which];
    auto* stepper = outlet<NSStepper>(slot.stepper);
    if (!stepper) return;
    *slot.option = stepper->intValue();
    if (auto* field = outlet<NSTextField>(slot.field)) field->setIntValue(*slot.option);
    redrawMainWindow();
}

void NSAnnotationFontSetup::onStepperAnnotationFontSize()
{
    ChangeNumber(0);
}
void NSAnnotationFontSetup::onStepperMeasurementFontSize()
{
    ChangeNumber(1);
}
void NSAnnotationFontSetup::onStepperLineWidth()
{
    ChangeNumber(2);
}

// closeCode must be set before close, because windowWillClose reads it to choose between storing
// and restoring.
void NSAnnotationFontSetup::onButtonOK()
{
    closeCode = 1;
    close();
}

void NSAnnotationFontSetup::onButtonCancel()
{
    closeCode = 0;
    close();
}

void NSAnnotationFontSetup::onButtonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(
        QStringLiteral("options_annotation_font_setup"));
}

void NSAnnotationFontSetup::windowWillClose()
{
    if (NSFontPanel* fonts = NSFontManager::sharedFontManager().fontPanel(false)) fonts->orderOut();
    // The panels are shared and can be used after this window has closed; a closure left in place
    // would go on changing these options.
    NSFontManager::sharedFontManager().setAction(nullptr);
    if (NSColorPanel::sharedColorPanelExists())
    {
        NSColorPanel::sharedColorPanel().orderOut();
        NSColorPanel::sharedColorPanel().setAction(nullptr);
    }
    if (closeCode == 1)
    {
        // The font names are in the options already.
        for (const ColorSlot& slot : kColors)
            if (auto* button = outlet<NSButtonColor>(slot.button))
                *slot.option = Calibrated(button->getColor());
        for (const NumberSlot& slot : kNumbers)
            if (auto* stepper = outlet<NSStepper>(slot.stepper)) *slot.option = stepper->intValue();
        SaveAnnotationProperties();
        // A Cancel after this OK goes back to what was just stored.
        TakeCopies();
    }
    else
    {
        // The globals come first, since ShowOptions fills the controls from them.
        RestoreCopies();
        ShowOptions();
    }
    // showSetup opens the window without a modal run; the check keeps its closing from ending
    // another window's modal run.
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(closeCode);
    // Needed on both paths, since Cancel also changes the options the views draw with.
    redrawMainWindow();
}

// The series' pictures are discarded before the redraw; otherwise those made with the former
// options could be drawn again. Without a document or series the views are still redrawn.
void NSAnnotationFontSetup::redrawMainWindow()
{
    ViewerDelegate* shell = ViewerDelegate::current();
    if (!shell) return;
    if (DICOMDocument* document = shell->getDocument())
        if (DICOMSeries* series = document->getSeries()) series->discardUIImages();
    shell->redrawViews();
}
