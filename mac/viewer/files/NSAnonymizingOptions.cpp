/*
 * Shows the switches of g_uAnonOptions as check boxes and writes them back in one go.
 * windowDidLoad copies the switches into the boxes, the buttons then change only boxes or
 * closeCode, and windowWillClose copies the boxes back if closeCode is 1. The kBoxes table drives
 * both copies, so a switch takes part only if it has a row there.
 */
#include "NSAnonymizingOptions.h"

#include "CDicomFile.h"
#include "NSApplication.h"
#include "NSAutoNames.h"
#include "NSHelpManager.h"
#include "NSUserOptions.h"
#include "NSWindow.h"

#include <QAbstractButton>
#include <QCheckBox>

// The row number and the option differ after row 36: row 37 holds option 38. Index g_uAnonOptions
// by the option field, not by the position in this table.
const NSAnonymizingOptions::Box NSAnonymizingOptions::kBoxes[40] = {
    {0, "checkAccession"},        {1, "checkAge"},               {2, "checkBirthDate"},
    {3, "checkBirthName"},        {4, "checkBirthTime"},         {5, "checkDepartmentName"},
    {6, "checkDerivationDesc"},   {7, "checkDeviceSerialNum"},   {8, "checkDiagnoses"},
    {9, "checkEthnicGroup"},      {10, "checkImageComments"},    {11, "checkInstitutionAddress"},
    {12, "checkInsttutionName"},  {13, "checkMothersName"},      {14, "checkOccupation"},
    {15, "checkOperator"},        {16, "checkOtherPatientID"},   {17, "checkOtherPatientName"},
    {18, "checkPatientComments"}, {19, "checkPatientsHistory"},  {20, "checkPatientsID"},
    {21, "checkPatientsAddress"}, {22, "checkPatientsName"},     {23, "checkPatientsPhone"},
    {24, "checkPatientsSex"},     {25, "checkPerformer"},        {26, "checkProtocolName"},
    {27, "checkReadingDoc"},      {28, "checkRecords"},          {29, "checkReferring"},
    {30, "checkSeriesDesc"},      {31, "checkPatientsSize"},     {32, "checkStationName"},
    {33, "checkStudyDesc"},       {34, "checkStudyID"},          {35, "checkPatientsWeight"},
    {36, "checkUseAutoNames"},    {38, "checkRemoveAllPN"},      {39, "checkAttention1"},
    {40, "checkAttention2"},
};

NSAnonymizingOptions::NSAnonymizingOptions(NSString nibName) : NSWindowController(std::move(nibName)) {}

void NSAnonymizingOptions::windowDidLoad()
{
    closeCode = 0;
    for (const Box& b : kBoxes)
        if (auto* box = outlet<QCheckBox>(b.name)) box->setChecked(g_uAnonOptions[b.option] != 0);
    const std::pair<const char*, void (NSAnonymizingOptions::*)()> buttons[] = {
        {"buttonCheckAll", &NSAnonymizingOptions::onButtonCheckAll},
        {"buttonUncheckAll", &NSAnonymizingOptions::onButtonuncheckAll},
        {"buttonAutoNames", &NSAnonymizingOptions::onButtonAutoNames},
        {"buttonHelp", &NSAnonymizingOptions::onButtonHelp},
        {"buttonOK", &NSAnonymizingOptions::onButtonOK},
        {"buttonCancel", &NSAnonymizingOptions::onButtonCancel},
    };
    for (const auto& [name, action] : buttons)
        if (auto* button = outlet<QAbstractButton>(name))
            QObject::connect(button, &QAbstractButton::clicked, this, [this, action = action] { (this->*action)(); });
}

void NSAnonymizingOptions::SetAttributeBoxes(bool on)
{
    // Options 36 and 38 to 40 are no attributes, so Check All and Uncheck All leave their boxes as
    // they are. The switches themselves stay unchanged until the window closes after OK.
    for (const Box& b : kBoxes)
        if (b.option <= 35)
            if (auto* box = outlet<QCheckBox>(b.name)) box->setChecked(on);
}

void NSAnonymizingOptions::onButtonCheckAll()
{
    SetAttributeBoxes(true);
}

void NSAnonymizingOptions::onButtonuncheckAll()
{
    SetAttributeBoxes(false);
}

void NSAnonymizingOptions::onButtonAutoNames()
{
    // The names window stores its values itself; nothing comes back to this window.
    NSAutoNames names;
    QWidget* sheet = names.window();
    if (!sheet) return;
    // runModal returns only when the names window has closed, so the sheet is attached before it
    // and detached after it. The return for a missing sheet comes earlier, which keeps beginSheet
    // and endSheet paired.
    NSWindow::beginSheet(window(), sheet);
    names.runModal();
    NSWindow::endSheet(window(), sheet);
    NSWindow::orderOut(sheet);
}

void NSAnonymizingOptions::onButtonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(QStringLiteral("options_anonymizing_options"));
}

void NSAnonymizingOptions::onButtonOK()
{
    // Must be set before close(), because windowWillClose reads it to decide whether to save.
    closeCode = 1;
    close();
}

void NSAnonymizingOptions::onButtonCancel()
{
    closeCode = 0;
    close();
}

void NSAnonymizingOptions::windowWillClose()
{
    if (closeCode == 1)
    {
        // A mixed state counts as off; switch 37 keeps its value.
        for (const Box& b : kBoxes)
        {
            // A box the window does not have stores 0 for its switch.
            const auto* box = outlet<QCheckBox>(b.name);
            g_uAnonOptions[b.option] = box && box->checkState() == Qt::Checked ? 1 : 0;
        }
        SaveAnonymizingOptions();
    }
    // The switches are already saved when the modal loop ends, so the caller of runModal sees the
    // new values as soon as it returns.
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(closeCode);
}

NSModalResponse NSAnonymizingOptions::runModal()
{
    QWidget* w = window();
    if (!w) return 0;
    // Clears the 1 left by an earlier OK on the same object; otherwise the close box would save
    // the switches.
    closeCode = 0;
    return NSApp->runModalForWindow(w);
}
