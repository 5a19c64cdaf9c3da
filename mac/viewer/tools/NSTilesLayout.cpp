/*
 * Holds a tile grid choice, either a preset index or a user grid, and pushes each change straight
 * to the view. initWithView must come before the window loads: it picks the key set, reads the
 * stored choice and compares it with the grid on screen, and windowDidLoad then shows the outcome.
 * Each click or step changes the members first and calls UpdateLayout after. OK writes the members
 * to the user defaults, and the close code travels through windowWillClose to the caller of
 * runModal.
 */
#include "NSTilesLayout.h"

#include "NSApplication.h"
#include "NSStepper.h"
#include "NSTextField.h"
#include "NSUserDefaults.h"
#include "NSViewFrames.h"

#include <QAbstractButton>

// The order must match kPresets, since one index serves both: entry 5 is bn2x3 here and {2, 3}
// there.
const std::array<const char*, 16> NSTilesLayout::kButtonNames = {
    "bn1x1", "bn1x2", "bn2x1", "bn2x2", "bn1x3", "bn2x3", "bn3x1", "bn3x2",
    "bn3x3", "bn1x4", "bn2x4", "bn3x4", "bn4x1", "bn4x2", "bn4x3", "bn4x4"};

NSTilesLayout::NSTilesLayout(NSViewFrames* view, NSString nibName)
    : NSWindowController(std::move(nibName)), m_pView(view)
{
}

// The two views store their choices apart, as in "FramesView Layout" and "SeriesView Layout", so
// m_bFrameView must be set before any key is built.
NSString NSTilesLayout::Key(const char* name) const
{
    return (m_bFrameView ? QStringLiteral("FramesView ") : QStringLiteral("SeriesView ")) +
           QString::fromLatin1(name);
}

void NSTilesLayout::ReadStoredChoice(bool cancelFallbacks)
{
    const NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    const auto stored = [&](const char* name) { return defaults.integerForKey(Key(name)); };
    m_bUserDefined = stored("User Defined") != 0;
    // Stored 1-based, so that the 0 returned for a missing key is not taken for a preset. A stored
    // 11 becomes index 10, the 2 x 4 grid, which is also the series view's fallback; the frames
    // view falls back to index 0, a single tile.
    const NSInteger layout = stored("Layout");
    // A stored index past the presets is a broken value: it falls back like a missing one.
    if (layout >= 1 && layout <= 16)
        m_nLayout = unsigned(layout - 1);
    else
        m_nLayout = m_bFrameView ? 0 : 10;
    // Counts beyond any screen are broken values too; the frames view reads its keys the same way.
    const auto count = [&](const char* name, unsigned fallback)
    {
        NSInteger v = stored(name);
        // With no stored value the series view gets the fallback, 2 rows or 4 columns, and so does
        // the frames view on Cancel; when the window opens, the frames view gets 1 instead. After
        // that the limits apply to both: -3 becomes 1 and 100 becomes 64.
        if (cancelFallbacks || !m_bFrameView)
        {
            if (v == 0) v = fallback;
        }
        else if (v < 2)
            v = 1;
        if (v < 1) v = 1;
        return unsigned(std::min<NSInteger>(v, 64));
    };
    m_nUserRows = count("User Rows", 2);
    m_nUserColumns = count("User Columns", 4);
    m_nRows = count("Rows", 2);
    m_nColumns = count("Columns", 4);
}

void NSTilesLayout::initWithView(bool frameView)
{
    m_bFrameView = frameView;
    m_bNoChangeView = false;
    m_bUserDefined = false;
    uint32_t rows = 0, columns = 0, first = 0;
    if (m_pView) m_pView->getTilesLayoutWithRows_andColumns_andFirstSize(&rows, &columns, &first);
    ReadStoredChoice(false);
    // ReadStoredChoice leaves m_nLayout between 0 and 15, so it can index the presets directly.
    const unsigned storedRows = m_bUserDefined ? m_nUserRows : kPresets[m_nLayout][0];
    const unsigned storedColumns = m_bUserDefined ? m_nUserColumns : kPresets[m_nLayout][1];
    // With 2 x 4 stored and 2 x 4 on screen the stored choice stands; with 3 x 5 on screen the
    // code below takes over 3 and 5.
    if (!m_pView || (rows == storedRows && columns == storedColumns)) return;
    // The view shows a grid set elsewhere: it becomes the user grid, and Cancel leaves it alone.
    m_bUserDefined = true;
    m_nUserRows = rows;
    m_nUserColumns = columns;
    m_bNoChangeView = true;
}

void NSTilesLayout::windowDidLoad()
{
    closeCode = 0;
    for (unsigned i = 0; i < kButtonNames.size(); ++i)
        if (auto* button = outlet<QAbstractButton>(kButtonNames[i]))
        {
            button->setCheckable(true);
            // Qt will not uncheck the checked button of an exclusive group by code. ShowChoice
            // sets every button itself, so the exclusivity is turned off.
            button->setAutoExclusive(false);
            QObject::connect(button, &QAbstractButton::clicked, this, [this, i] { onBnClickedRadio(i); });
        }
    if (auto* box = outlet<QAbstractButton>("bnUserDefined"))
        QObject::connect(box, &QAbstractButton::clicked, this, [this] { onBnClickedUserDefined(); });
    for (const char* name : {"stRows", "stColumns"})
        if (auto* stepper = outlet<NSStepper>(name))
        {
            stepper->setMinValue(1);
            stepper->setMaxValue(16);
        }
    if (auto* stepper = outlet<NSStepper>("stRows")) stepper->setAction([this] { onStepperRow(); });
    if (auto* stepper = outlet<NSStepper>("stColumns")) stepper->setAction([this] { onStepperColumn(); });
    for (const char* name : {"edRows", "edColumns"})
        if (auto* field = outlet<NSTextField>(name)) field->setEditable(false);
    if (auto* ok = outlet<QAbstractButton>("buttonOK"))
        QObject::connect(ok, &QAbstractButton::clicked, this, [this] { buttonOK(); });
    if (auto* cancel = outlet<QAbstractButton>("buttonCancel"))
        QObject::connect(cancel, &QAbstractButton::clicked, this, [this] { buttonCancel(); });
    ShowChoice();
}

// Only copies the members to the controls. The preset's button stays checked while the user grid
// is on, which shows the preset that comes back when the box is cleared.
void NSTilesLayout::ShowChoice()
{
    for (unsigned i = 0; i < kButtonNames.size(); ++i)
        if (auto* button = outlet<QAbstractButton>(kButtonNames[i])) button->setChecked(i == m_nLayout);
    if (auto* box = outlet<QAbstractButton>("bnUserDefined")) box->setChecked(m_bUserDefined);
    if (auto* field = outlet<NSTextField>("edRows")) field->setIntValue(int(m_nUserRows));
    if (auto* field = outlet<NSTextField>("edColumns")) field->setIntValue(int(m_nUserColumns));
    if (auto* stepper = outlet<NSStepper>("stRows")) stepper->setIntValue(int(m_nUserRows));
    if (auto* stepper = outlet<NSStepper>("stColumns")) stepper->setIntValue(int(m_nUserColumns));
}

void NSTilesLayout::UpdateLayout()
{
    if (!m_pView) return;
    if (m_bUserDefined)
        m_pView->setTilesLayoutWithRows_andColumns_andFirstSize(m_nUserRows, m_nUserColumns, 1);
    else if (m_nLayout < kPresets.size())
    {
        // m_nRows and m_nColumns follow the preset only; the user grid has its own pair, so
        // neither choice overwrites the other.
        m_nRows = kPresets[m_nLayout][0];
        m_nColumns = kPresets[m_nLayout][1];
        m_pView->setTilesLayoutWithRows_andColumns_andFirstSize(m_nRows, m_nColumns, 1);
    }
    // After the new grid is set, because the images have to fit the new tile sizes.
    m_pView->fitAllOnScreen();
}

void NSTilesLayout::onBnClickedRadio(unsigned preset)
{
    if (preset >= kPresets.size()) return;
    m_bUserDefined = false;
    m_nLayout = preset;
    // A click toggles a checkable button, so clicking the current preset would switch it off; this
    // checks it again and clears the others.
    ShowChoice();
    UpdateLayout();
}

// Clearing the box applies the preset still held in m_nLayout, and setting it applies the rows and
// columns held for the user grid.
void NSTilesLayout::onBnClickedUserDefined()
{
    if (auto* box = outlet<QAbstractButton>("bnUserDefined")) m_bUserDefined = box->isChecked();
    UpdateLayout();
}

void NSTilesLayout::onStepperRow()
{
    if (auto* stepper = outlet<NSStepper>("stRows")) m_nUserRows = unsigned(std::max(1, stepper->intValue()));
    if (auto* field = outlet<NSTextField>("edRows")) field->setIntValue(int(m_nUserRows));
    // Stepping a count implies the user grid. Checking the box by code does not emit clicked, so
    // the layout is applied once, below.
    m_bUserDefined = true;
    if (auto* box = outlet<QAbstractButton>("bnUserDefined")) box->setChecked(true);
    UpdateLayout();
}

void NSTilesLayout::onStepperColumn()
{
    if (auto* stepper = outlet<NSStepper>("stColumns"))
        m_nUserColumns = unsigned(std::max(1, stepper->intValue()));
    if (auto* field = outlet<NSTextField>("edColumns")) field->setIntValue(int(m_nUserColumns));
    m_bUserDefined = true;
    if (auto* box = outlet<QAbstractButton>("bnUserDefined")) box->setChecked(true);
    UpdateLayout();
}

void NSTilesLayout::buttonOK()
{
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    defaults.setInteger_forKey(m_bUserDefined ? 1 : 0, Key("User Defined"));
    // The counterpart of the subtraction in ReadStoredChoice: index 0 is stored as 1.
    defaults.setInteger_forKey(NSInteger(m_nLayout) + 1, Key("Layout"));
    defaults.setInteger_forKey(m_nUserRows, Key("User Rows"));
    defaults.setInteger_forKey(m_nUserColumns, Key("User Columns"));
    // The preset's grid, whichever choice is on: the view's start-up reads it when the user grid is off.
    if (m_nLayout < kPresets.size())
    {
        m_nRows = kPresets[m_nLayout][0];
        m_nColumns = kPresets[m_nLayout][1];
    }
    defaults.setInteger_forKey(m_nRows, Key("Rows"));
    defaults.setInteger_forKey(m_nColumns, Key("Columns"));
    closeCode = 1;
    close();
}

void NSTilesLayout::buttonCancel()
{
    if (!m_bNoChangeView)
    {
        // The choices made in the window live only in the members, so reading the defaults again
        // discards them, and UpdateLayout puts the stored grid on screen.
        ReadStoredChoice(true);
        UpdateLayout();
    }
    closeCode = 0;
    close();
}

void NSTilesLayout::windowWillClose()
{
    // closeCode must be final by now, which is why both buttons set it before they call close().
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(closeCode);
}

NSModalResponse NSTilesLayout::runModal()
{
    QWidget* w = window();
    // A window that cannot be loaded gives the same 0 as Cancel.
    if (!w) return 0;
    closeCode = 0;
    return NSApp->runModalForWindow(w);
}
