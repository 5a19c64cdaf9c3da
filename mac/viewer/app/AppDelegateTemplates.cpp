// The Utilities menu's header templates: DICOM templates (".kdt"), which the header editors insert and
// the batch windows apply, and anonymizing templates (".kat"), which batch anonymizing applies. Each is
// made, edited or deleted in the template folder; the content is edited in the header editor.
#include "AppDelegate.h"

#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "CDicomTag.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "MakeValidFileName.h"
#include "NSDicomHeaderEditor.h"
#include "NSDicomString.h"
#include "NSOpenPanel.h"
#include "NSPopUpHUD.h"
#include "NSUtilities.h"
#include "NSWindow.h"

#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <utility>

namespace
{
enum class TemplateKind
{
    Dicom,
    Anonymizing
};

NSString ExtensionOf(TemplateKind kind)
{
    return kind == TemplateKind::Dicom ? QStringLiteral("kdt") : QStringLiteral("kat");
}

CStringA Local(const NSString& path)
{
    return CStringA(QFile::encodeName(path).constData());
}

// Runs the header editor on the data set; true after OK, the edits then in the data set.
bool EditInHeaderEditor(CDicomFile& set)
{
    NSDicomHeaderEditor editor;
    editor.setDicomFile(&set);
    const bool ok = editor.runModal() != 0;
    editor.close();
    if (QWidget* window = editor.window()) window->hide();
    return ok;
}

// The save panel of a new template; none after Cancel. A name typed without the kind's extension gets
// it, as the panel's single allowed type asks.
std::optional<NSString> ChooseNewTemplatePath(TemplateKind kind, const NSString& suggestedName)
{
    NSSavePanel panel = NSSavePanel::savePanel();
    panel.setNameFieldStringValue(suggestedName);
    panel.setAllowedFileTypes({ExtensionOf(kind)});
    panel.setDirectoryURL(QUrl::fromLocalFile(NSUtilities::getTemplateFolder()));
    const NSModalResponse answer = panel.runModal();
    panel.close();
    panel.orderOut();
    NSString path = panel.URL().toLocalFile();
    if (answer != NSModalResponseOK || path.isEmpty()) return std::nullopt;
    if (QFileInfo(path).suffix().compare(ExtensionOf(kind), Qt::CaseInsensitive) != 0)
        path += QLatin1Char('.') + ExtensionOf(kind);
    return path;
}

// The template written over the path in one step: the bytes go to a file beside it that then takes its
// place, so a write that fails leaves a former template as it was.
void WriteTemplateFile(CDicomFile& set, const NSString& path)
{
    set.SetHasGroupLength(false);
    if (set.WriteTemplate(Local(path), false))
        NSPopUpHUD::showWithDelay_andMessage_andAlpha(2, QStringLiteral("The template file was saved successfully"),
                                                     1.0);
    else
        NSUtilities::showWarningMessage(QStringLiteral("The template file could not be saved."));
}

bool RefuseEmpty(const CDicomFile& set)
{
    if (set.GetTagCount() != 0) return false;
    NSUtilities::showInformationMessage(QStringLiteral("Empty template saving is not allowed."));
    return true;
}

// The end of every create command: refuse an empty set, ask where, write.
void SaveNewTemplate(CDicomFile& set, TemplateKind kind, const NSString& suggestedName, QWidget* mainWindow)
{
    if (RefuseEmpty(set)) return;
    const std::optional<NSString> path = ChooseNewTemplatePath(kind, suggestedName);
    if (kind == TemplateKind::Dicom) NSWindow::makeKeyAndOrderFront(mainWindow);
    if (!path) return;
    WriteTemplateFile(set, *path);
}

void CreateFromEmptySet(TemplateKind kind, QWidget* mainWindow)
{
    CDicomFile set;
    set.SetHasGroupLength(false);
    if (!EditInHeaderEditor(set)) return;
    if (kind == TemplateKind::Dicom) NSWindow::makeKeyAndOrderFront(mainWindow);
    SaveNewTemplate(set, kind, QStringLiteral("Template.") + ExtensionOf(kind), mainWindow);
}

// The name a template made from the file proposes: the first of the four naming elements the file has,
// as a file name; an empty value does not fall through to the next element.
NSString SuggestedTemplateName(CDicomFile& file, TemplateKind kind)
{
    static constexpr std::array<std::pair<unsigned short, unsigned short>, 4> naming{
        {{0x0008, 0x1090}, {0x0008, 0x0070}, {0x0002, 0x0013}, {0x0002, 0x0016}}};
    NSString name;
    for (const auto& [group, element] : naming)
    {
        const CDicomTag* tag = file.GetTag(group, element);
        if (!tag) continue;
        const CStringA charset = file.GetCodePageString();
        const std::string value = MakeValidFileName(tag->DataToCString(charset).GetString());
        if (!value.empty())
            name = QString::fromUtf8(
                NSDicomString::getString_ofCodepage(value.c_str(), charset.GetString(), tag->GetVR().GetString())
                    .GetString());
        break;
    }
    return (name.isEmpty() ? QStringLiteral("Template") : name) + QLatin1Char('.') + ExtensionOf(kind);
}

void CreateFromActiveFile(DICOMDocument* doc, TemplateKind kind, QWidget* mainWindow)
{
    DICOMSeries* wrapper = doc ? doc->getSeries() : nullptr;
    CDicomSeries* series = wrapper ? wrapper->getDICOMSeries() : nullptr;
    CDicomFile* file = series ? series->GetDicomFile() : nullptr;
    if (!file) return;
    const NSString name = SuggestedTemplateName(*file, kind);
    auto copy = std::make_unique<CDicomFile>(file, false);
    if (!EditInHeaderEditor(*copy)) return;
    if (kind == TemplateKind::Dicom) NSWindow::makeKeyAndOrderFront(mainWindow);
    SaveNewTemplate(*copy, kind, name, mainWindow);
}

// Every element the batch anonymizing empties by default, in the order the template lists them.
constexpr std::array<std::pair<unsigned short, unsigned short>, 36> kDefaultAnonymizingElements{{
    {0x0010, 0x0010}, {0x0010, 0x0020}, {0x0010, 0x0030}, {0x0010, 0x0040}, {0x0010, 0x0032}, {0x0010, 0x1000},
    {0x0010, 0x1001}, {0x0010, 0x2160}, {0x0010, 0x4000}, {0x0008, 0x0090}, {0x0020, 0x0010}, {0x0008, 0x0050},
    {0x0008, 0x1030}, {0x0008, 0x1048}, {0x0008, 0x1060}, {0x0008, 0x1080}, {0x0010, 0x1010}, {0x0010, 0x1020},
    {0x0010, 0x1030}, {0x0010, 0x2180}, {0x0010, 0x21B0}, {0x0008, 0x1050}, {0x0018, 0x1030}, {0x0008, 0x103E},
    {0x0008, 0x1070}, {0x0008, 0x0080}, {0x0008, 0x0081}, {0x0008, 0x1010}, {0x0008, 0x1040}, {0x0018, 0x1000},
    {0x0008, 0x2111}, {0x0020, 0x4000}, {0x0010, 0x1005}, {0x0010, 0x1040}, {0x0010, 0x1060}, {0x0010, 0x2154},
}};

// The open panel of the edit and delete commands, in the template folder; the folder the other open
// panels start in is the same afterwards. The chosen paths; none after Cancel.
std::vector<NSString> ChooseTemplateFiles(TemplateKind kind, bool several)
{
    const NSString workingDirectory = NSUtilities::getWorkingDirectory();
    NSOpenPanel panel = NSOpenPanel::openPanel();
    panel.setCanChooseFiles(true);
    panel.setCanChooseDirectories(false);
    panel.setAllowsMultipleSelection(several);
    panel.setAllowedFileTypes({ExtensionOf(kind)});
    panel.setDirectoryURL(QUrl::fromLocalFile(NSUtilities::getTemplateFolder()));
    if (several)
    {
        panel.setPrompt(QStringLiteral("Delete"));
        panel.setTitle(QStringLiteral("Delete Template Files"));
    }
    const NSModalResponse answer = panel.runModal();
    NSUtilities::setWorkingDirectory(workingDirectory);
    panel.close();
    panel.orderOut();
    std::vector<NSString> paths;
    if (answer != NSModalResponseOK) return paths;
    for (const QUrl& url : panel.URLs())
        if (!url.toLocalFile().isEmpty()) paths.push_back(url.toLocalFile());
    return paths;
}

void EditTemplate(TemplateKind kind)
{
    const std::vector<NSString> chosen = ChooseTemplateFiles(kind, false);
    if (chosen.empty()) return;
    const NSString& path = chosen.front();
    CDicomFile set;
    if (!set.ReadTemplate(Local(path)))
    {
        NSUtilities::showWarningMessage(QStringLiteral("The template file could not be read."));
        return;
    }
    if (!EditInHeaderEditor(set)) return;
    if (RefuseEmpty(set)) return;
    WriteTemplateFile(set, path);
}

void DeleteTemplates(TemplateKind kind)
{
    // No confirmation and no message: a file that cannot be removed is passed over.
    for (const NSString& path : ChooseTemplateFiles(kind, true))
        QFile::remove(path);
}
} // namespace

void AppDelegate::onMenuUtilitiesDICOMTemplatesCreateNew(NSObject*)
{
    CreateFromEmptySet(TemplateKind::Dicom, getMainWindow());
}

void AppDelegate::onMenuUtilitiesDICOMTemplatesCreateFromActiveFile(NSObject*)
{
    CreateFromActiveFile(getDocument(), TemplateKind::Dicom, getMainWindow());
}

void AppDelegate::onMenuUtilitiesDICOMTemplatesEditTemplate(NSObject*)
{
    EditTemplate(TemplateKind::Dicom);
}

void AppDelegate::onMenuUtilitiesDICOMTemplatesDeleteTemplate(NSObject*)
{
    DeleteTemplates(TemplateKind::Dicom);
}

void AppDelegate::onMenuUtilitiesAnonymizingTemplatesCreateNew(NSObject*)
{
    CreateFromEmptySet(TemplateKind::Anonymizing, getMainWindow());
}

void AppDelegate::onMenuUtilitiesAnonymizingTemplatesCreateFromActiveFile(NSObject*)
{
    CreateFromActiveFile(getDocument(), TemplateKind::Anonymizing, getMainWindow());
}

void AppDelegate::onMenuUtilitiesAnonymizingTemplatesCreateDefault(NSObject*)
{
    CDicomFile set;
    set.SetHasGroupLength(false);
    for (const auto& [group, element] : kDefaultAnonymizingElements)
    {
        CDicomTag tag(group, element);
        set.AddTag(&tag);
    }
    if (!EditInHeaderEditor(set)) return;
    SaveNewTemplate(set, TemplateKind::Anonymizing, QStringLiteral("Supplement55.kat"), getMainWindow());
}

void AppDelegate::onMenuUtilitiesAnonymizingTemplatesEditTemplate(NSObject*)
{
    EditTemplate(TemplateKind::Anonymizing);
}

void AppDelegate::onMenuUtilitiesAnonymizingTemplatesDeleteTemplate(NSObject*)
{
    DeleteTemplates(TemplateKind::Anonymizing);
}
