/*
 * Edits a working copy of an annotation in a modal dialog. Loading the window fills the font
 * pop-up and the colour well from that copy, and each pick is written straight back into it. OK
 * and Cancel only set closeCode and close the window; the closing then hands the code to the modal
 * run that runModal started. A derived dialog that overrides OK stores its own values first and
 * calls the base method last.
 */
#include "NSAnnotationPanel.h"

#include "NSApplication.h"
#include "NSColorPanel.h"
#include "NSColorWell.h"
#include "NSFontManager.h"
#include "NSPopUpButton.h"
#include "NSUserOptions.h"

#include <QFont>
#include <QFontInfo>
#include <QPushButton>
#include <algorithm>

namespace
{
// Maps 0..1 to 0..255, rounded to nearest: 0.5 gives 128. Values outside are clamped before the
// cast, 1.2 to 255 and -0.1 to 0, because converting a double that does not fit into uint8_t is
// undefined.
uint8_t Component(double value)
{
    const double scaled = value * 255.0 + 0.5;
    return uint8_t(scaled < 0 ? 0 : scaled > 255 ? 255 : scaled);
}
} // namespace

NSAnnotationPanel::NSAnnotationPanel(NSString nibName) : NSWindowController(std::move(nibName)) {}

void NSAnnotationPanel::setAnnotation(const CAnnotation* annotation)
{
    // With null the dialog keeps the annotation it holds, at first an empty-handed default of type
    // TEXT.
    if (annotation) clAnnotation = *annotation;
}

NSPopUpButton* NSAnnotationPanel::popupFontList() const
{
    return outlet<NSPopUpButton>("popupFontList");
}

NSColorWell* NSAnnotationPanel::colorWell() const
{
    return outlet<NSColorWell>("colorWell");
}

// Unpacks red from the highest of the three bytes: 0xFF8000 becomes red 1.0, green 128/255 and
// blue 0. The colour is fully opaque, as the packed form has no alpha.
NSColor NSAnnotationPanel::ColorOfAnnotation(uint32_t packed)
{
    return NSColor::colorWithCalibratedRed_green_blue_alpha(double((packed >> 16) & 0xFF) / 255.0,
                                                            double((packed >> 8) & 0xFF) / 255.0,
                                                            double(packed & 0xFF) / 255.0, 1.0);
}

uint32_t NSAnnotationPanel::AnnotationColorOf(const NSColor& color)
{
    return uint32_t(Component(color.redComponent())) << 16 |
           uint32_t(Component(color.greenComponent())) << 8 | uint32_t(Component(color.blueComponent()));
}

void NSAnnotationPanel::windowDidLoad()
{
    closeCode = 0;
    if (NSPopUpButton* popup = popupFontList())
    {
        QStringList families = NSFontManager::sharedFontManager().availableFontFamilies();
        // Sorts without regard to case; the stable sort keeps names that differ only in case in
        // the order the font manager gave.
        std::stable_sort(families.begin(), families.end(),
                         [](const QString& a, const QString& b)
                         { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
        popup->clear();
        popup->addItems(families);
        // The box shows the family the text is drawn in: the annotation's own, else the options' font; a
        // name no installed family has (a mac face the aliases stand in for) shows the family standing in
        // for it, and the name stays the annotation's until the user picks a family.
        const char* own = clAnnotation.GetFontName();
        const QString name = own && *own ? QString::fromUtf8(own) : GetAnnotationFontName();
        int index = popup->findText(name, Qt::MatchFixedString);
        if (index < 0 && !name.isEmpty())
            index = popup->findText(QFontInfo(QFont(name)).family(), Qt::MatchFixedString);
        popup->setCurrentIndex(index);
        popup->setAction([this] { onPopupFontFamilyChanged(); });
    }
    if (NSColorWell* well = colorWell())
    {
        well->setColor(ColorOfAnnotation(clAnnotation.GetColor().ToUInt()));
        well->setAction([this] { changeAnnotationColor(); });
    }
    // Pointers to virtual methods still dispatch virtually, so the OK button reaches a derived
    // dialog's onButtonOK.
    const std::pair<const char*, void (NSAnnotationPanel::*)()> buttons[] = {
        {"buttonOK", &NSAnnotationPanel::onButtonOK},
        {"buttonCancel", &NSAnnotationPanel::onButtonCancel},
    };
    for (const auto& [name, handler] : buttons)
        if (auto* button = outlet<QPushButton>(name))
            QObject::connect(button, &QPushButton::clicked, this,
                             [this, handler = handler] { (this->*handler)(); });
}

void NSAnnotationPanel::changeAnnotationColor()
{
    NSColorWell* well = colorWell();
    if (!well) return;
    const uint32_t packed = AnnotationColorOf(well->color());
    // The bytes go in lowest first: 0xFF8000 is stored as 0x00, 0x80, 0xFF, the order
    // ColorOfAnnotation reads back after ToUInt.
    clAnnotation.SetColor(_MRGBQUAD{uint8_t(packed), uint8_t(packed >> 8), uint8_t(packed >> 16), 0});
}

void NSAnnotationPanel::onPopupFontFamilyChanged()
{
    NSPopUpButton* popup = popupFontList();
    // Index -1 means that no family is selected; the annotation then keeps its font name.
    if (!popup || popup->currentIndex() < 0) return;
    clAnnotation.SetFontName(popup->currentText().toUtf8().constData());
}

void NSAnnotationPanel::onButtonOK()
{
    closeCode = 1;
    close();
}

void NSAnnotationPanel::onButtonCancel()
{
    closeCode = 0;
    close();
}

// The close box arrives here without passing a button handler, so closeCode is still the 0 that
// runModal set. The colour panel is shared by the application and would otherwise stay open after
// the dialog; it is looked up only if it exists, so closing does not create one. The modal run is
// stopped only when it is this window's, which leaves another dialog's run alone.
void NSAnnotationPanel::windowWillClose()
{
    if (NSColorWell* well = colorWell()) well->deactivate();
    if (NSColorPanel::sharedColorPanelExists()) NSColorPanel::sharedColorPanel().orderOut();
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(closeCode);
}

NSModalResponse NSAnnotationPanel::runModal()
{
    QWidget* w = window();
    if (!w) return 0;
    // Clears the 1 of an earlier OK, which a later close box would otherwise return.
    closeCode = 0;
    return NSApp->runModalForWindow(w);
}
