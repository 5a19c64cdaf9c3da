#include "NSUIDGenerator.h"

#include "CDicom.h"
#include "EditorPanelSupport.h"
#include "NSHelpManager.h"
#include "NSPasteboard.h"
#include "NSTextField.h"

#include <QRadioButton>

namespace
{
const char* const kRadios[] = {"radioSOPInstanceUID", "radioSeriesInstanceUID", "radioStudyInstanceUID"};
} // namespace

NSUIDGenerator::NSUIDGenerator(NSString nibName) : NSWindowController(std::move(nibName)) {}

CStringA NSUIDGenerator::rootOf(long kind)
{
    switch (kind)
    {
    case SeriesInstance:
        return CDicom::m_strSeriesUIDRoot;
    case StudyInstance:
        return CDicom::m_strStudyUIDRoot;
    default:
        return CDicom::m_strSOPInstanceUIDRoot;
    }
}

void NSUIDGenerator::windowDidLoad()
{
    closeCode = 0;
    selectedRadio = SOPInstance;
    const std::pair<const char*, void (NSUIDGenerator::*)()> actions[] = {
        {kRadios[0], &NSUIDGenerator::onRadioSOPInstanceUID},
        {kRadios[1], &NSUIDGenerator::onRadioSeriesInstanceUID},
        {kRadios[2], &NSUIDGenerator::onRadioStudyInstanceUID},
        {"buttonGenerate", &NSUIDGenerator::onButtonGenerate},
        {"buttonCopyToPasteboard", &NSUIDGenerator::onButtonCopyToPasteboard},
        {"buttonHelp", &NSUIDGenerator::onButtonHelp},
        {"buttonOK", &NSUIDGenerator::onButtonOK},
    };
    for (const auto& [name, action] : actions)
        EditorPanel::Wire(*this, name, [this, action = action] { (this->*action)(); });
    // The radios answer to the program only: each keeps its own state, none of Qt's exclusive groups.
    for (const char* name : kRadios)
        if (auto* radio = outlet<QRadioButton>(name)) radio->setAutoExclusive(false);
    adjustRadioButtons();
    onButtonGenerate();
}

void NSUIDGenerator::adjustRadioButtons()
{
    if (selectedRadio < 0 || selectedRadio > 2) return;
    for (long i = 0; i < 3; ++i)
        if (auto* radio = outlet<QRadioButton>(kRadios[i])) radio->setChecked(i == selectedRadio);
}

void NSUIDGenerator::Choose(long kind)
{
    selectedRadio = kind;
    adjustRadioButtons();
    onButtonGenerate();
}

void NSUIDGenerator::onRadioSOPInstanceUID()
{
    Choose(SOPInstance);
}
void NSUIDGenerator::onRadioSeriesInstanceUID()
{
    Choose(SeriesInstance);
}
void NSUIDGenerator::onRadioStudyInstanceUID()
{
    Choose(StudyInstance);
}

void NSUIDGenerator::onButtonGenerate()
{
    char uid[65] = {};
    GenerateDICOMUniqueIdentifier(uid, rootOf(selectedRadio));
    if (auto* field = outlet<NSTextField>("textFieldUID")) field->setStringValue(QString::fromLatin1(uid));
}

void NSUIDGenerator::onButtonCopyToPasteboard()
{
    // The field's text as it stands, so that a UID the user edited is what gets copied.
    const auto* field = outlet<NSTextField>("textFieldUID");
    NSPasteboard& pasteboard = NSPasteboard::generalPasteboard();
    pasteboard.clearContents();
    pasteboard.writeObjects({field ? field->stringValue() : QString()});
}

void NSUIDGenerator::onButtonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(QStringLiteral("utilities_uid_generator"));
}

void NSUIDGenerator::onButtonOK()
{
    closeCode = 1;
    close();
}

void NSUIDGenerator::windowWillClose()
{
    EditorPanel::EndRun(*this, closeCode);
}

NSModalResponse NSUIDGenerator::runModal()
{
    if (!window()) return 0;
    closeCode = 0;
    return EditorPanel::Run(*this);
}
