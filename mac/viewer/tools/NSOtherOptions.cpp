/*
 * Shows eight on/off options and an external dictionary path, and writes each change to the
 * program's global state at once. The table kFlags ties a check box to its global, so loading,
 * toggling and undoing are loops or lookups over one list. windowDidLoad copies the globals before
 * the controls can change them; windowWillClose writes the copies back unless OK was pressed. The
 * dictionary itself is loaded again only in buttonOK, after the options have been saved.
 */
#include "NSOtherOptions.h"

#include "ControllerButtons.h"

#include "CDicomDictionary.h"
#include "CDicomDir.h"
#include "DicomLib.h"
#include "NSApplication.h"
#include "NSFileManager.h"
#include "NSHelpManager.h"
#include "NSOpenPanel.h"
#include "NSTextField.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"
#include "ViewerDelegate.h"

#include <QAbstractButton>
#include <QUrl>

namespace
{
// One check box: its outlet name, how to read and write its option, and whether the open views
// must be redrawn when it changes. The function pointers let globals and static members of
// differing types be handled alike as bool; lambdas without captures convert to them.
struct Flag
{
    const char* box;
    bool (*get)();
    void (*set)(bool);
    bool redraw;
};

// In the order of m_flagsCopy; index 1 is the external dictionary, whose box also enables Select.
const Flag kFlags[] = {
    {"checkOpenBehavior", [] { return g_bLoadSeriesAutomatically; },
     [](bool v) { g_bLoadSeriesAutomatically = v; }, false},
    {"checkUseExternalDictionary", [] { return g_bUseExtDictionary; },
     [](bool v) { g_bUseExtDictionary = v; }, false},
    {"checkUseImageSizes", [] { return CDicomDir::m_bUseSizesInDICOMDIR; },
     [](bool v) { CDicomDir::m_bUseSizesInDICOMDIR = v; }, false},
    {"checkOneSeriesPerUSFile", [] { return bool(CDicomDir::m_bOneSeriesPerUSFile); },
     [](bool v) { CDicomDir::m_bOneSeriesPerUSFile = v; }, false},
    {"checkOneSeriesPerMGFile", [] { return bool(CDicomDir::m_bOneSeriesPerMGFile); },
     [](bool v) { CDicomDir::m_bOneSeriesPerMGFile = v; }, false},
    {"checkShowUSAnnotations", [] { return g_bShowAnnotationsInUS; },
     [](bool v) { g_bShowAnnotationsInUS = v; }, true},
    {"checkShowOTAnnotations", [] { return g_bShowAnnotationsInOT; },
     [](bool v) { g_bShowAnnotationsInOT = v; }, true},
    {"checkDrawShapeCenter", [] { return g_bDrawShapeCenter; }, [](bool v) { g_bDrawShapeCenter = v; }, true},
};
// Has to match the entry's place in kFlags, as do the numbers that the check methods at the end
// pass to Toggle.
constexpr int kExternalDictionary = 1;
// windowDidLoad and windowWillClose index m_flagsCopy by table position, so a new entry needs a
// new slot there and a new count here.
static_assert(std::size(kFlags) == 8, "one kept copy per box");

void RedrawViews()
{
    if (ViewerDelegate* shell = ViewerDelegate::current()) shell->redrawViews();
}
} // namespace

NSOtherOptions::NSOtherOptions(NSString nibName) : NSWindowController(std::move(nibName)) {}

void NSOtherOptions::windowDidLoad()
{
    closeCode = 0;
    // The copies must be taken before a box can be clicked, since a click changes the global
    // straight away and the copy is then the only record of the earlier value.
    for (size_t i = 0; i < std::size(kFlags); ++i)
        m_flagsCopy[i] = kFlags[i].get();
    m_dictionaryCopy = g_strExtDictionaryFile;
    // Each box's click is its check action (checkOpenBehavior and so on, in the table's order).
    for (size_t i = 0; i < std::size(kFlags); ++i)
        ConnectButton(*this, kFlags[i].box, [this, i] { Toggle(int(i)); });
    ConnectButton(*this, "buttonSelect", [this] { buttonSelectDictionary(); });
    ConnectButton(*this, "buttonHelp", [this] { buttonHelp(); });
    ConnectButton(*this, "buttonOK", [this] { buttonOK(); });
    ConnectButton(*this, "buttonCancel", [this] { buttonCancel(); });
    // The path can't be typed; it changes only through the Select button's file panel.
    if (auto* field = outlet<NSTextField>("editDictionary")) field->setEditable(false);
    ShowOptions();
}

void NSOtherOptions::ShowOptions()
{
    for (const Flag& flag : kFlags)
        if (auto* box = outlet<QAbstractButton>(flag.box)) box->setChecked(flag.get());
    // Select is usable only while the external dictionary is switched on; Toggle keeps to the same
    // rule after a click.
    if (auto* select = outlet<QAbstractButton>("buttonSelect")) select->setEnabled(g_bUseExtDictionary);
    if (auto* field = outlet<NSTextField>("editDictionary"))
        field->setStringValue(QString::fromUtf8(g_strExtDictionaryFile.GetString()));
}

void NSOtherOptions::Toggle(int which)
{
    const Flag& flag = kFlags[which];
    // Flips the option itself and doesn't read the box. With the option on, a click stores false,
    // and the box is then set to false from the option, so the two can't drift apart.
    flag.set(!flag.get());
    if (which == kExternalDictionary)
    {
        if (auto* select = outlet<QAbstractButton>("buttonSelect")) select->setEnabled(flag.get());
    }
    else if (auto* box = outlet<QAbstractButton>(flag.box))
        box->setChecked(flag.get());
    // Only the annotation and shape centre options ask for this; their effect shows in the views
    // while the window is still open.
    if (flag.redraw) RedrawViews();
}

void NSOtherOptions::checkOpenBehavior()
{
    // This and the seven methods below pass a fixed place in kFlags, so reordering the table means
    // changing these numbers too.
    Toggle(0);
}
void NSOtherOptions::checkExternalDictionary()
{
    Toggle(1);
}
void NSOtherOptions::checkUseImageSizesInDICOMDIR()
{
    Toggle(2);
}
void NSOtherOptions::checkCreateOneSeriesPerUSFile()
{
    Toggle(3);
}
void NSOtherOptions::checkCreateOneSeriesPerMGFile()
{
    Toggle(4);
}
void NSOtherOptions::checkShowUSAnnotations()
{
    Toggle(5);
}
void NSOtherOptions::checkShowOTAnnotations()
{
    Toggle(6);
}
void NSOtherOptions::checkDrawShapeCenter()
{
    Toggle(7);
}

NSString NSOtherOptions::chooseDictionaryFile()
{
    // File panels move the process's folder; relative paths elsewhere rely on it.
    const NSString workingDirectory = NSUtilities::getWorkingDirectory();
    NSOpenPanel panel;
    // Where the panel starts: a dictionary folder below the user's documents folder.
    panel.setDirectoryURL(QUrl::fromLocalFile(NSFileManager::pathForDirectory(NSDocumentDirectory) +
                                              QStringLiteral("/Kelmo Data/Dictionaries/")));
    panel.setCanChooseFiles(true);
    panel.setCanChooseDirectories(false);
    panel.setAllowsMultipleSelection(false);
    panel.setAllowedFileTypes({QStringLiteral("dic"), QStringLiteral("txt")});
    panel.setPrompt(QStringLiteral("Select"));
    panel.setTitle(QStringLiteral("Select Dictionary"));
    const NSModalResponse response = panel.runModal();
    // Put back right after the panel has run and before its result is looked at, so a cancelled
    // choice restores the folder too.
    NSUtilities::setWorkingDirectory(workingDirectory);
    panel.close();
    panel.orderOut();
    // An empty string means that nothing was chosen, whether the panel was cancelled or returned
    // no file.
    if (response != NSModalResponseOK || panel.URLs().empty()) return {};
    return panel.URLs().front().toLocalFile();
}

void NSOtherOptions::buttonSelectDictionary()
{
    const NSString path = chooseDictionaryFile();
    // A cancelled panel leaves the former path in place.
    if (path.isEmpty()) return;
    // Kept as UTF-8, which ShowOptions decodes again, so a path with accented letters is shown
    // correctly. Only the path changes here; the file isn't read before OK.
    g_strExtDictionaryFile = path.toUtf8().constData();
    if (auto* field = outlet<NSTextField>("editDictionary")) field->setStringValue(path);
}

void NSOtherOptions::buttonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(QStringLiteral("options_other_options"));
}

void NSOtherOptions::buttonOK()
{
    SaveOtherOptions();
    // Only the chosen path counts; a missing or unreadable file leaves the built-in dictionary.
    const bool external = g_bUseExtDictionary && !g_strExtDictionaryFile.IsEmpty();
    // Passes a path only when the option is on and a path is set; with the box ticked but no file
    // chosen it passes null, just as with the box clear.
    g_clDicomDictionary.InitializeDictionary(external ? g_strExtDictionaryFile.GetString() : nullptr);
    closeCode = 1;
    close();
}

void NSOtherOptions::buttonCancel()
{
    // The undoing is left to windowWillClose, so that the close box takes the same route.
    closeCode = 0;
    close();
}

void NSOtherOptions::windowWillClose()
{
    if (closeCode != 1)
    {
        // Cancel and the close box put back what the window opened with.
        for (size_t i = 0; i < std::size(kFlags); ++i)
            kFlags[i].set(m_flagsCopy[i]);
        g_strExtDictionaryFile = m_dictionaryCopy;
        // Comes after the globals are restored, because it reads the boxes' states, the Select
        // button and the path from them.
        ShowOptions();
        // Toggle may already have redrawn the views with options that have just been undone.
        RedrawViews();
    }
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(closeCode);
}

NSModalResponse NSOtherOptions::runModal()
{
    QWidget* w = window();
    if (!w) return 0;
    return NSApp->runModalForWindow(w);
}
