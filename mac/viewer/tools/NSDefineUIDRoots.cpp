/*
 * Lets the user edit the three UID roots the core holds in static members, and keeps them in the
 * user defaults. applyStoredRoots moves stored values into the core, windowDidLoad shows what is
 * then in force, and buttonOK checks the fields before it applies and stores them. The kRoots
 * table links field, defaults key, title and core variable, so each step is one loop.
 */
#include "NSDefineUIDRoots.h"

#include "ControllerButtons.h"
#include "NSUserOptions.h"

#include "CDicom.h"
#include "NSApplication.h"
#include "NSHelpManager.h"
#include "NSTextField.h"
#include "NSUserDefaults.h"
#include "NSUtilities.h"

#include <QAbstractButton>

namespace
{
// One root: the outlet name of its field, the key it is stored under, the name used in the
// warning, and the core's variable.
struct RootSlot
{
    const char* field;
    const char* key;
    const char* title;
    CStringA* root;
};

// The keys are used for both reading and writing; changing one would lose sight of a root already
// stored.
const RootSlot kRoots[] = {
    {"instanceUID", "Instance UID Root", "SOP Instance", &CDicom::m_strSOPInstanceUIDRoot},
    {"seriesUID", "Series UID Root", "Series Instance", &CDicom::m_strSeriesUIDRoot},
    {"studyUID", "Study UID Root", "Study Instance", &CDicom::m_strStudyUIDRoot},
};

// Trimming first keeps a stray space around a pasted root from making it invalid.
CStringA Ascii(const NSString& text)
{
    // Anything outside ASCII makes the root invalid, which the core's check then refuses.
    return CStringA(text.trimmed().toUtf8().constData());
}
} // namespace

NSDefineUIDRoots::NSDefineUIDRoots(NSString nibName) : NSWindowController(std::move(nibName)) {}

void NSDefineUIDRoots::applyStoredRoots()
{
    const NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    for (const RootSlot& slot : kRoots)
    {
        // A key that was never stored yields no string, so the core's root stays.
        const QJsonValue stored = defaults.objectForKey(QString::fromLatin1(slot.key));
        // A stored root the core refuses (written by hand, or by an older version) leaves the root in force.
        if (stored.isString()) CDicom::SetUIDRoot(*slot.root, Ascii(stored.toString()));
    }
}

void NSDefineUIDRoots::windowDidLoad()
{
    applyStoredRoots();
    // Shows the core's roots, not the stored text, so a refused entry does not appear.
    for (const RootSlot& slot : kRoots)
        if (auto* field = outlet<NSTextField>(slot.field))
            field->setStringValue(QString::fromUtf8(slot.root->GetString()));
    closeCode = 0;
    ConnectButton(*this, "buttonHelp", [this] { buttonHelp(); });
    ConnectButton(*this, "buttonOK", [this] { buttonOK(); });
    ConnectButton(*this, "buttonCancel", [this] { buttonCancel(); });
}

// Checks all the roots before changing one. If the first is valid but the second is 1.02, whose
// part 02 has a leading zero, the method returns with the first one unapplied too.
void NSDefineUIDRoots::buttonOK()
{
    CStringA roots[std::size(kRoots)];
    for (size_t i = 0; i < std::size(kRoots); ++i)
    {
        auto* field = outlet<NSTextField>(kRoots[i].field);
        // A missing field stands for the root in force, which is then checked and stored like the
        // others.
        roots[i] = field ? Ascii(field->stringValue()) : *kRoots[i].root;
        if (!CDicom::IsValidUIDRoot(roots[i]))
        {
            // Nothing is applied or stored; the window stays open for a correction or Cancel.
            NSUtilities::showWarningMessage(
                LoadLocaleText(
                    QStringLiteral(
                        "The %1 UID root \"%2\" is not valid. A root is made of numbers separated by "
                        "dots, without leading zeros, and has at most %3 characters."))
                    .arg(QString::fromLatin1(kRoots[i].title),
                         field ? field->stringValue().trimmed() : QString(),
                         QString::number(CDicom::kMaxUIDRootLength)));
            if (field) field->setFocus();
            return;
        }
    }
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    for (size_t i = 0; i < std::size(kRoots); ++i)
    {
        CDicom::SetUIDRoot(*kRoots[i].root, roots[i]);
        defaults.setObject_forKey(QString::fromLatin1(roots[i].GetString()),
                                  QString::fromLatin1(kRoots[i].key));
    }
    closeCode = 1;
    close();
}

// The fields are read only in buttonOK, so there is nothing to undo here.
void NSDefineUIDRoots::buttonCancel()
{
    closeCode = 0;
    close();
}

void NSDefineUIDRoots::buttonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(QStringLiteral("options_define_uid_roots"));
}

void NSDefineUIDRoots::windowWillClose()
{
    // Passes closeCode to runModal, and leaves a modal run of another window alone.
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(closeCode);
}

NSModalResponse NSDefineUIDRoots::runModal()
{
    QWidget* w = window();
    if (!w) return 0;
    return NSApp->runModalForWindow(w);
}
