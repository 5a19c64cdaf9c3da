/*
 * Lets the user pick one of three autorun choices and one of three compression choices, and keeps
 * both in the user defaults. Loading the window turns the stored numbers into selection and
 * compressionSelection; a radio click changes one of them and redraws its group through SetGroup.
 * OK writes both back and ends the modal run with 1, while Cancel ends it with 0 and writes
 * nothing.
 */
#include "NSSelectCDBehavior.h"

#include "NSApplication.h"
#include "NSUserDefaults.h"

#include <QPushButton>
#include <QRadioButton>

namespace
{
// These strings are the storage keys: after a change here, choices saved under the old key are no
// longer found.
const QString kAutorunKey = QStringLiteral("CD Autorun Behavior");
const QString kCompressionKey = QStringLiteral("CD Compression Method");
constexpr const char* kAutorun[3] = {"radioButton1", "radioButton2", "radioButton3"};
constexpr const char* kCompression[3] = {"radioButtonJPEG2000", "radioButtonJPEG", "radioButtonAsIs"};
} // namespace

NSSelectCDBehavior::NSSelectCDBehavior(NSString nibName) : NSWindowController(std::move(nibName)) {}

void NSSelectCDBehavior::windowDidLoad()
{
    const NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    const NSInteger autorun = defaults.integerForKey(kAutorunKey);
    // Stored choices start at 3, so a smaller number means that none was saved and gives the
    // default 1. A stored 5 gives 2.
    selection = autorun < 3 ? 1 : autorun - 3;
    const NSInteger compression = defaults.integerForKey(kCompressionKey);
    // The same shift with another default, 2 (as is): a stored 4 gives 1, JPEG.
    compressionSelection = compression < 3 ? 2 : compression - 3;
    setRadioState();
    setCompressionRadioState();

    // Pairs each outlet name with its handler so that one loop connects them; a button missing
    // from the window is passed over.
    const std::pair<const char*, void (NSSelectCDBehavior::*)()> actions[] = {
        {kAutorun[0], &NSSelectCDBehavior::onRadio1},
        {kAutorun[1], &NSSelectCDBehavior::onRadio2},
        {kAutorun[2], &NSSelectCDBehavior::onRadio3},
        {kCompression[0], &NSSelectCDBehavior::onRadioCompressionJPEG2000},
        {kCompression[1], &NSSelectCDBehavior::onRadioCompressionJPEG},
        {kCompression[2], &NSSelectCDBehavior::onRadioCompressionAsIs},
        {"buttonOK", &NSSelectCDBehavior::onButtonOK},
        {"buttonCancel", &NSSelectCDBehavior::onButtonCancel},
    };
    for (const auto& [name, action] : actions)
        if (auto* button = outlet<QAbstractButton>(name))
            QObject::connect(button, &QAbstractButton::clicked, this, [this, action = action] { (this->*action)(); });
}

void NSSelectCDBehavior::SetGroup(long choice, const char* const names[3])
{
    // A choice out of range, such as 4 from a stored 7, leaves the group's buttons as they are.
    if (choice < 0 || choice > 2) return;
    // The buttons are not auto-exclusive: the panel alone decides which one is on.
    for (long i = 0; i < 3; ++i)
        if (auto* radio = outlet<QRadioButton>(names[i]))
        {
            // Qt treats auto-exclusive radio buttons under one parent as a single group, so if
            // both sets share a parent, ticking a compression button would clear the autorun one.
            radio->setAutoExclusive(false);
            radio->setChecked(i == choice);
        }
}

void NSSelectCDBehavior::setRadioState()
{
    SetGroup(selection, kAutorun);
}

void NSSelectCDBehavior::setCompressionRadioState()
{
    SetGroup(compressionSelection, kCompression);
}

void NSSelectCDBehavior::onRadio1()
{
    // The member changes first because setRadioState draws the group from it. A click on the
    // button that is already on toggles it off, as it is not exclusive, and the redraw turns it on
    // again.
    selection = 0;
    setRadioState();
}

void NSSelectCDBehavior::onRadio2()
{
    selection = 1;
    setRadioState();
}

void NSSelectCDBehavior::onRadio3()
{
    selection = 2;
    setRadioState();
}

void NSSelectCDBehavior::onRadioCompressionJPEG2000()
{
    compressionSelection = 0;
    setCompressionRadioState();
}

void NSSelectCDBehavior::onRadioCompressionJPEG()
{
    compressionSelection = 1;
    setCompressionRadioState();
}

void NSSelectCDBehavior::onRadioCompressionAsIs()
{
    compressionSelection = 2;
    setCompressionRadioState();
}

void NSSelectCDBehavior::onButtonOK()
{
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    // Shifted up to match windowDidLoad: choice 2 is stored as 5.
    defaults.setInteger_forKey(selection + 3, kAutorunKey);
    defaults.setInteger_forKey(compressionSelection + 3, kCompressionKey);
    // Set before the run stops, so that a close that follows does not stop a run again with 0.
    m_ended = true;
    NSApp->stopModalWithCode(1);
}

void NSSelectCDBehavior::onButtonCancel()
{
    m_ended = true;
    NSApp->stopModalWithCode(0);
}

void NSSelectCDBehavior::windowWillClose()
{
    // The close box is Cancel, so no disc follows; a window closed after OK or Cancel ended the run
    // already.
    if (!m_ended && NSApp->modalWindow() == window()) NSApp->stopModalWithCode(0);
}

NSModalResponse NSSelectCDBehavior::runModal()
{
    QWidget* w = window();
    if (!w) return 0;
    // Each run starts as not ended; with the flag left from an earlier run, the close box would no
    // longer stop this one.
    m_ended = false;
    return NSApp->runModalForWindow(w);
}
