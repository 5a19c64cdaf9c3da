/*
 * Fills the print window from the series, the printer list and the stored defaults, then turns its
 * controls into the values a print command reads. Loading fills the setting combo boxes before it
 * selects stored choices, because a choice is checked against the filled list. While the window is
 * open, nFrom, nTo and nInterval hold combo box positions; Print turns them into a frame range
 * with a real step. Positions also index the printer lists, so both must keep the same order.
 * Print and Cancel set closeCode before closing, and windowWillClose hands it to the modal run.
 */
#include "NSDicomPrint.h"

#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "DicomNetLib.h"
#include "NSActionTarget.h"
#include "NSAlert.h"
#include "NSApplication.h"
#include "NSComboBox.h"
#include "NSDicomPrinterSetup.h"
#include "NSSelectAnnotations.h"
#include "NSStepper.h"
#include "NSTextField.h"
#include "NSUserDefaults.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace
{
// One stored print setting: its key, its combo box, the choice without a stored value, and the print
// data field its choice goes to (the colour mode goes to the colour flag instead). In the order Print
// stores them; the configuration text is stored between the densities and the priority.
struct Setting
{
    const char* key;
    const char* combo;
    // A position counted from 0, unlike the stored value, which is the position plus 1.
    int defaultChoice;
    // Null marks the colour mode, which Print writes to m_bColor and nMode.
    int MCNGetPrintData::*field;
};
// A default of 11 for the film size selects the twelfth item. The print data receives the position
// itself, so the combo box items must stay in the order of the MCNGetPrintData lists.
constexpr Setting kSettings[] = {
    {"Print Settings - Medium Type", "comboMediumType", 2, &MCNGetPrintData::m_nMediumType},
    {"Print Settings - Image Display Format", "comboImageDisplayFormat", 0, &MCNGetPrintData::m_nImageDisplayFormat},
    {"Print Settings - Film Destination", "comboFilmDestination", 1, &MCNGetPrintData::m_nFilmDestination},
    {"Print Settings - Film Orientation", "comboFilmOrientation", 0, &MCNGetPrintData::m_nFilmOrientation},
    {"Print Settings - Film Size", "comboFilmSize", 11, &MCNGetPrintData::m_nFilmSize},
    {"Print Settings - Magnification Type", "comboMagnificationType", 3, &MCNGetPrintData::m_nMagnificationType},
    {"Print Settings - Trim", "comboTrim", 0, &MCNGetPrintData::m_nTrim},
    {"Print Settings - Color Mode", "comboColorMode", 0, nullptr},
    {"Print Settings - Border Density", "comboBorderColor", 0, &MCNGetPrintData::m_nBorderDensity},
    {"Print Settings - Empty Image Density", "comboEmptyImageColor", 0, &MCNGetPrintData::m_nEmptyImageDensity},
    {"Print Settings - Print Priority", "comboPrintPriority", 0, &MCNGetPrintData::m_nPrintPriority},
};
// Free text rather than a position, so it stays out of kSettings and is read and written on its
// own.
constexpr const char* kConfigurationKey = "Print Settings - Configuration Information";
constexpr const char* kColorModeCombo = "comboColorMode";

// The choices of each settings combo box: the values the printer is sent, by position.
QStringList ChoicesOf(const char* combo)
{
    // Trims the values for display only; the choice travels as a position, so the shown text is
    // never matched back.
    const auto texts = [](const std::vector<CStringA>& values)
    {
        QStringList list;
        for (const CStringA& v : values)
            list << QString::fromLatin1(v.GetString()).trimmed();
        return list;
    };
    const std::string name(combo);
    if (name == "comboMediumType") return texts(MCNGetPrintData::m_vMediumType);
    if (name == "comboImageDisplayFormat") return texts(MCNGetPrintData::m_vImageDisplayFormat);
    if (name == "comboFilmDestination") return texts(MCNGetPrintData::m_vFilmDestination);
    if (name == "comboFilmOrientation") return texts(MCNGetPrintData::m_vFilmOrientation);
    if (name == "comboFilmSize") return texts(MCNGetPrintData::m_vFilmSize);
    if (name == "comboMagnificationType") return texts(MCNGetPrintData::m_vMagnificationType);
    if (name == "comboTrim") return texts(MCNGetPrintData::m_vTrim);
    if (name == "comboColorMode") return {QStringLiteral("Grayscale"), QStringLiteral("Color")};
    if (name == "comboPrintPriority") return texts(MCNGetPrintData::m_vPrintPriority);
    // The two density boxes, comboBorderColor and comboEmptyImageColor, share this list. An
    // unknown name ends up here too, so a new combo box needs its own line above.
    return texts(MCNGetPrintData::m_vDensity);
}

// The order is that of g_arSelectAnnotations: box i shows and sets flag i.
constexpr const char* kBurnInBoxes[6] = {"checkAnnotations", "checkTextsAndArrows", "checkMeasurements",
                                         "checkROIs",        "checkKeptSelections", "checkOverlays"};
// The position in this list is the number ShowFrameChoice takes: 0 current, 1 all, 2 range.
constexpr const char* kRadios[3] = {"radioCurrentImage", "radioAllImages", "radioImageRange"};
// Same order as the positions that ShowFrameChoice gathers from nFrom, nTo and nInterval.
constexpr const char* kRangeCombos[3] = {"comboFrom", "comboTo", "comboInterval"};
constexpr const char* kRangeLabels[3] = {"staticTo", "staticInterval", "staticFrames"};

// No selection (-1) and a missing combo box both count as the first item, so callers can cast the
// result to unsigned.
NSInteger SelectedChoice(const NSComboBox* combo)
{
    return combo ? std::max<NSInteger>(combo->indexOfSelectedItem(), 0) : 0;
}

} // namespace

NSDicomPrint::NSDicomPrint() : NSWindowController(QStringLiteral("NSDicomPrint")) {}

int NSDicomPrint::imagesPerPage(int displayFormat)
{
    return MCNGetPrintData::ImagesPerPage(displayFormat);
}

// From 2 to 9 with step 3 gives 7 / 3 + 1 = 3 frames: 2, 5 and 8. The check comes first because
// the unsigned difference would wrap when to lies before from, and a step of 0 would divide by
// zero.
uint64_t NSDicomPrint::framesInRange(uint64_t from, uint64_t to, uint64_t step)
{
    if (to < from || step == 0) return 0;
    return (to - from) / step + 1;
}

NSComboBox* NSDicomPrint::comboDicomPrinters() const
{
    return outlet<NSComboBox>("comboDicomPrinters");
}

NSComboBox* NSDicomPrint::settingsCombo(const char* name) const
{
    return outlet<NSComboBox>(name);
}

QPushButton* NSDicomPrint::buttonEchoControl() const
{
    return outlet<QPushButton>("buttonEcho");
}

QPushButton* NSDicomPrint::buttonPrintControl() const
{
    return outlet<QPushButton>("buttonPrint");
}

NSStepper* NSDicomPrint::stepper() const
{
    return outlet<NSStepper>("stepperNumberOfCopies");
}

NSTextField* NSDicomPrint::textFieldNumberOfCopies() const
{
    return outlet<NSTextField>("textFieldNumberOfCopies");
}

NSTextField* NSDicomPrint::textFieldConfigurationInformation() const
{
    return outlet<NSTextField>("textFiledConfigurationInformation");
}

// The setting boxes get their items before initializeControls, which compares stored choices with
// the item count. That call also sets nFrameCount, which the warning at the end depends on.
void NSDicomPrint::windowDidLoad()
{
    closeCode = 0;
    for (const Setting& s : kSettings)
        if (NSComboBox* combo = settingsCombo(s.combo))
        {
            combo->removeAllItems();
            combo->addItemsWithObjectValues(ChoicesOf(s.combo));
        }
    const std::pair<const char*, void (NSDicomPrint::*)()> buttons[] = {
        {"buttonEcho", &NSDicomPrint::buttonEcho},           {"buttonConfigure", &NSDicomPrint::buttonConfigure},
        {"radioCurrentImage", &NSDicomPrint::radioCurrentImage}, {"radioAllImages", &NSDicomPrint::radioAllImages},
        {"radioImageRange", &NSDicomPrint::radioImageRange}, {"buttonSelectAll", &NSDicomPrint::buttonSelectAll},
        {"buttonDeselectAll", &NSDicomPrint::buttonDeselectAll}, {"buttonPrint", &NSDicomPrint::buttonPrint},
        {"buttonCancel", &NSDicomPrint::buttonCancel},
    };
    // The init capture copies the member pointer into the lambda, which outlives this loop and its
    // table.
    for (const auto& [name, handler] : buttons)
        if (auto* button = outlet<QAbstractButton>(name))
            QObject::connect(button, &QAbstractButton::clicked, this, [this, handler = handler] { (this->*handler)(); });
    // Qt refuses to uncheck the checked button of an auto-exclusive group, while ShowFrameChoice
    // sets the three states itself. Without the group, a click on the checked radio would clear
    // it, but its handler checks it again.
    for (const char* name : kRadios)
        if (auto* radio = outlet<QRadioButton>(name)) radio->setAutoExclusive(false);
    const std::pair<const char*, void (NSDicomPrint::*)()> combos[] = {
        {"comboFrom", &NSDicomPrint::comboFrom},
        {"comboTo", &NSDicomPrint::comboTo},
        {"comboInterval", &NSDicomPrint::comboInterval},
    };
    for (const auto& [name, handler] : combos)
        if (NSComboBox* combo = outlet<NSComboBox>(name)) combo->setAction([this, handler = handler] { (this->*handler)(); });

    initializePrinterControls();
    initializeControls();
    if (NSStepper* s = stepper())
    {
        s->setMinValue(1);
        s->setMaxValue(99);
        s->setIntValue(1);
        s->setAction([this] { stepperNumberOfCopies(); });
    }
    // Shows the starting count in the text field, since the field is written nowhere else but in
    // this handler.
    stepperNumberOfCopies();
    // The flags are global, so the boxes open as the last Print left them.
    for (size_t i = 0; i < 6; ++i)
        if (auto* box = outlet<QCheckBox>(kBurnInBoxes[i])) box->setChecked(g_arSelectAnnotations[i]);
    // The window still opens after the warning, with its frame controls disabled by
    // initializeControls.
    if (!pSeries || nFrameCount == 0) NSUtilities::showWarningMessage(QStringLiteral("Please select a series first!"));
}

// Rebuilds the combo box and both printer lists together, so that one position names the same
// printer in all three. It runs at load and again after Configure, and then selects the first
// printer, whatever was selected before.
void NSDicomPrint::initializePrinterControls()
{
    NSComboBox* combo = comboDicomPrinters();
    if (combo) combo->removeAllItems();
    arPrinterInfo.clear();
    vcPrinterList.clear();
    initializePrinterList(vcPrinterList);
    for (const _SERVERLIST& record : vcPrinterList)
    {
        arPrinterInfo.push_back({QString::fromUtf8(record.m_szAETitle), QString::fromUtf8(record.m_szHost),
                                 (long long)record.m_nPort});
        if (combo) combo->addItemWithObjectValue(arPrinterInfo.back().strAETitle);
    }
    // Without a printer there is nothing to echo or print to, so the box and both buttons are
    // disabled; a later call enables them once the list has an entry.
    const bool any = !vcPrinterList.empty();
    if (combo)
    {
        combo->setEnabled(any);
        if (any) combo->selectItemAtIndex(0);
    }
    if (QPushButton* echo = buttonEchoControl()) echo->setEnabled(any);
    if (QPushButton* print = buttonPrintControl()) print->setEnabled(any);
}

void NSDicomPrint::initializeControls()
{
    nFrameCount = pSeries ? pSeries->GetFrameCount() : 0;
    // A current frame that cannot give its image offers nothing to print.
    if (pSeries)
        if (CDicomFrame* current = pSeries->GetFrame(); current && !current->GetImage()) nFrameCount = 0;
    // The texts count from 1 and the positions from 0: image 5 sits at position 4. The interval
    // box uses the same list, so its position 0 reads 1.
    QStringList numbers;
    for (uint64_t i = 1; i <= nFrameCount; ++i)
        numbers << QString::asprintf("%lu", (unsigned long)i);
    for (const char* name : kRangeCombos)
        if (NSComboBox* combo = outlet<NSComboBox>(name))
        {
            combo->removeAllItems();
            combo->addItemsWithObjectValues(numbers);
        }
    if (nFrameCount > 0)
    {
        // The range starts as the whole series. The 0 for nInterval is a position and means a step
        // of 1. These must be set before radioCurrentImage, which passes them to the combo boxes.
        nFrom = 0;
        nTo = nFrameCount - 1;
        nInterval = 0;
        radioCurrentImage();
    }
    else
    {
        for (const char* name : kRadios)
            if (auto* radio = outlet<QRadioButton>(name)) radio->setEnabled(false);
        for (const char* name : kRangeCombos)
            if (NSComboBox* combo = outlet<NSComboBox>(name)) combo->setEnabled(false);
        SetRangeLabelsColour(0.66);
    }

    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    for (const Setting& s : kSettings)
    {
        // A missing key reads as 0, which is why choices are stored from 1 up. With 12 items, a
        // stored 12 selects position 11, while 0 or 13 falls back to the default.
        const NSInteger stored = defaults.integerForKey(QString::fromLatin1(s.key));
        NSComboBox* combo = settingsCombo(s.combo);
        const NSInteger items = combo ? combo->numberOfItems() : 0;
        const NSInteger choice = stored >= 1 && stored <= items ? stored - 1 : s.defaultChoice;
        if (combo) combo->selectItemAtIndex(choice);
        if (std::string(s.combo) == kColorModeCombo) nMode = int(choice);
    }
    const NSString text = defaults.stringForKey(QString::fromLatin1(kConfigurationKey));
    // An empty stored text leaves the field as the window loaded it.
    if (!text.isEmpty())
        if (NSTextField* field = textFieldConfigurationInformation()) field->setStringValue(text);
}

void NSDicomPrint::SetRangeLabelsColour(double grey)
{
    // Rounds the grey share to a byte: 0.66 gives 168, and 0.0 gives black.
    const int level = int(grey * 255 + 0.5);
    for (const char* name : kRangeLabels)
        if (auto* label = outlet<QLabel>(name))
            label->setStyleSheet(QStringLiteral("color: rgba(%1, %1, %1, 255);").arg(level));
}

// Checks one radio button and lets the range controls follow it. The range boxes and their labels
// are active for choice 2 alone.
void NSDicomPrint::ShowFrameChoice(int chosen)
{
    for (int i = 0; i < 3; ++i)
        if (auto* radio = outlet<QRadioButton>(kRadios[i])) radio->setChecked(i == chosen);
    const bool range = chosen == 2;
    SetRangeLabelsColour(range ? 0.0 : 0.66);
    const uint64_t selected[3] = {nFrom, nTo, nInterval};
    for (int i = 0; i < 3; ++i)
        if (NSComboBox* combo = outlet<NSComboBox>(kRangeCombos[i]))
        {
            // The other choices clear the boxes but leave nFrom, nTo and nInterval untouched here,
            // so going back to the range selects the same positions again.
            if (range)
                combo->selectItemAtIndex(NSInteger(selected[i]));
            else
                combo->deselectItemAtIndex(NSInteger(selected[i]));
            combo->setEnabled(range);
        }
}

void NSDicomPrint::radioCurrentImage()
{
    ShowFrameChoice(0);
}

void NSDicomPrint::radioAllImages()
{
    ShowFrameChoice(1);
}

void NSDicomPrint::radioImageRange()
{
    ShowFrameChoice(2);
}

void NSDicomPrint::comboFrom()
{
    // The position is already the frame index counted from 0: the item that reads 3 gives 2.
    nFrom = uint64_t(SelectedChoice(outlet<NSComboBox>("comboFrom")));
}

void NSDicomPrint::comboTo()
{
    nTo = uint64_t(SelectedChoice(outlet<NSComboBox>("comboTo")));
}

void NSDicomPrint::comboInterval()
{
    // Still a position, one less than the step; Print adds the 1.
    nInterval = uint64_t(SelectedChoice(outlet<NSComboBox>("comboInterval")));
}

void NSDicomPrint::buttonSelectAll()
{
    for (const char* name : kBurnInBoxes)
        if (auto* box = outlet<QCheckBox>(name)) box->setChecked(true);
}

void NSDicomPrint::buttonDeselectAll()
{
    for (const char* name : kBurnInBoxes)
        if (auto* box = outlet<QCheckBox>(name)) box->setChecked(false);
}

void NSDicomPrint::stepperNumberOfCopies()
{
    // Copies the stepper's value to the field; the stepper stays the source that Print reads.
    // Without a stepper the count is 1.
    if (NSTextField* field = textFieldNumberOfCopies())
        field->setIntegerValue(stepper() ? stepper()->intValue() : 1);
}

void NSDicomPrint::buttonEcho()
{
    const NSComboBox* combo = comboDicomPrinters();
    const NSInteger p = combo ? combo->indexOfSelectedItem() : -1;
    // Nothing selected gives -1, and the upper bound guards the lookup into arPrinterInfo.
    if (p < 0 || size_t(p) >= arPrinterInfo.size()) return;
    const _PRINTER_INFO& printer = arPrinterInfo[size_t(p)];
    const bool verified = DNL_RequestCEcho(CStringA(printer.strAETitle.toUtf8().constData()),
                                           CStringA(printer.strIPAddress.toUtf8().constData()),
                                           (unsigned int)printer.nPort, false);
    NSDicomPrinterSetup::showEchoResult(verified, printer.strAETitle, printer.strIPAddress, printer.nPort);
}

void NSDicomPrint::buttonConfigure()
{
    // The printer setup is reached through the application delegate's action; a delegate that is
    // no NSActionTarget gives a null cast and the step is skipped.
    if (auto* target = dynamic_cast<NSActionTarget*>(NSApp->delegate()))
        target->performAction(QStringLiteral("onMenuDICOMPrinterSetup:"), nullptr);
    // Reads the printer list again in either case, since the setup may have added, removed or
    // reordered printers.
    initializePrinterControls();
}

// Stores the choices first, then settles the frame range, the printer and the print data, and asks
// before a long job. An early return leaves the window open and closeCode at 0; the choices stored
// up to that point stay stored.
void NSDicomPrint::buttonPrint()
{
    for (size_t i = 0; i < 6; ++i)
        if (auto* box = outlet<QCheckBox>(kBurnInBoxes[i])) g_arSelectAnnotations[i] = box->isChecked();

    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    MCNGetPrintData settings;
    for (const Setting& s : kSettings)
    {
        // Just before the priority, the configuration text is stored, which keeps the order
        // described at Setting.
        if (std::string(s.key) == "Print Settings - Print Priority")
            if (NSTextField* field = textFieldConfigurationInformation())
                defaults.setObject_forKey(field->stringValue(), QString::fromLatin1(kConfigurationKey));
        const int choice = int(SelectedChoice(settingsCombo(s.combo)));
        // Stored plus 1, so that the first choice differs from a missing key, which reads as 0.
        defaults.setInteger_forKey(choice + 1, QString::fromLatin1(s.key));
        if (s.field)
            settings.*(s.field) = choice;
        else
        {
            nMode = choice;
            settings.m_bColor = choice == 1;
        }
    }

    const auto* current = outlet<QRadioButton>("radioCurrentImage");
    const auto* all = outlet<QRadioButton>("radioAllImages");
    if (current && current->isChecked())
    {
        // A negative active frame counts as the first one, since a cast to unsigned would make it
        // huge.
        const int active = pSeries ? pSeries->GetActiveFrame() : 0;
        nFrom = nTo = uint64_t(std::max(active, 0));
        // With equal ends, a step of 1 makes framesInRange give exactly one frame; a step of 0
        // would give none.
        nInterval = 1;
    }
    else if (all && all->isChecked())
    {
        nFrom = 0;
        // The guard keeps 0 - 1 from wrapping to the largest unsigned value.
        nTo = nFrameCount > 0 ? nFrameCount - 1 : 0;
        nInterval = 1;
    }
    else
    {
        // Reads the boxes again instead of relying on their handlers. From 3, To 11 and Interval 4
        // become 2, 10 and 4: three frames, at 2, 6 and 10.
        nFrom = uint64_t(SelectedChoice(outlet<NSComboBox>("comboFrom")));
        nTo = uint64_t(SelectedChoice(outlet<NSComboBox>("comboTo")));
        nInterval = uint64_t(SelectedChoice(outlet<NSComboBox>("comboInterval"))) + 1;
        // A range that ends before it starts would send an empty print job.
        if (nTo < nFrom)
        {
            NSUtilities::showWarningMessage(QStringLiteral("The last frame of the range lies before its first frame!"));
            return;
        }
    }
    // Every printed frame counts, the last film however few it holds.
    const uint64_t frames = framesInRange(nFrom, nTo, nInterval);
    // At least 1, since the next line divides by it.
    const uint64_t perPage = uint64_t(std::max(imagesPerPage(settings.m_nImageDisplayFormat), 1));
    // Rounds up: 13 frames at 6 per page give (13 + 5) / 6 = 3 pages.
    const uint64_t pages = (frames + perPage - 1) / perPage;

    const NSComboBox* printers = comboDicomPrinters();
    const NSInteger p = printers ? printers->indexOfSelectedItem() : -1;
    if (p < 0 || size_t(p) >= vcPrinterList.size()) return;
    // vcPrinterList was filled in the order of the combo box, so the selected position finds its
    // record.
    strCalledAETitle = vcPrinterList[size_t(p)].m_szAETitle;
    nPort = vcPrinterList[size_t(p)].m_nPort;
    strHost = vcPrinterList[size_t(p)].m_szHost;

    settings.m_nNumberOfCopies = stepper() ? stepper()->intValue() : 1;
    if (NSTextField* field = textFieldConfigurationInformation())
        settings.m_strConfigurationInformation = CStringA(field->stringValue().toUtf8().constData());
    dtPrint = settings;

    // Counts the films of one copy; the number of copies is left out. At 6 images per film, 31
    // frames make 6 films and bring up the question.
    if (pages >= 6)
    {
        NSAlert alert;
        alert.setWindowTitle(QStringLiteral("Kelmo DICOM Application"));
        alert.addButtonWithTitle(QStringLiteral("YES"));
        alert.addButtonWithTitle(QStringLiteral("NO"));
        alert.setMessageText(LoadLocaleFormat("Are you sure you want to print %ld pages?", long(pages)));
        alert.setAlertStyle(NSAlertStyleInformational);
        // AppKit numbers alert buttons from 1000 in the order they were added, so 1000 is YES.
        // Another answer returns to the open window.
        if (alert.runModal() != 1000) return;
    }
    // Must be set before close, as windowWillClose reads it.
    closeCode = 1;
    close();
}

void NSDicomPrint::buttonCancel()
{
    closeCode = 0;
    close();
}

void NSDicomPrint::windowWillClose()
{
    // Ends the modal run only when it belongs to this window; otherwise the call would stop the
    // run of another one.
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(closeCode);
}

NSModalResponse NSDicomPrint::runModal()
{
    QWidget* w = window();
    if (!w) return 0;
    // Clears the code of an earlier run, so that closing by the close box answers 0 like Cancel. A
    // window that did not load answers 0 as well.
    closeCode = 0;
    return NSApp->runModalForWindow(w);
}
