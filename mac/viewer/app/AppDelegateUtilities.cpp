// The Utilities menu's stand-alone tools: file comparison, the hex viewer and hex editor, the UID
// generator, the data dictionary browser, and creating or editing external dictionary files. The tools
// work on files the user picks inside them and leave the open series alone.
#include "AppDelegate.h"

#include "CDicomFile.h"
#include "NSCompareFiles.h"
#include "NSDicomFileHEXViewer.h"
#include "NSEditDictionary.h"
#include "NSFileHexEditor.h"
#include "NSOpenPanel.h"
#include "NSTagDictionary.h"
#include "NSUIDGenerator.h"
#include "NSUtilities.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QWidget>

namespace
{
void CloseWindow(NSWindowController& panel)
{
    panel.close();
    if (QWidget* window = panel.window()) window->hide();
}

// Makes the tool's window, lets prepare set it up, runs it modally and hides it when it ends.
template <class Tool, class Prepare>
void RunTool(Prepare prepare)
{
    Tool tool;
    prepare(tool);
    tool.runModal();
    CloseWindow(tool);
}

void RunDictionaryEditor(const NSString& path)
{
    RunTool<NSEditDictionary>([&path](NSEditDictionary& editor) { editor.setPathName(path); });
}

const QStringList& DictionaryTypes()
{
    static const QStringList types{QStringLiteral("dic"), QStringLiteral("txt")};
    return types;
}
} // namespace

void AppDelegate::onMenuUtilitiesCompareFiles(NSObject*)
{
    RunTool<NSCompareFiles>([](NSCompareFiles&) {});
}

void AppDelegate::onMenuUtilitiesDICOMHexViewer(NSObject*)
{
    RunTool<NSDicomFileHEXViewer>([](NSDicomFileHEXViewer& viewer) { viewer.NSDicomHeaderHEXViewer::initialize(); });
}

void AppDelegate::onMenuUtilitiesFileHEXEditor(NSObject*)
{
    RunTool<NSFileHexEditor>([](NSFileHexEditor& editor) { editor.NSTagHexEditor::initialize(); });
}

void AppDelegate::onMenuUtilitiesUIDGenerator(NSObject*)
{
    RunTool<NSUIDGenerator>([](NSUIDGenerator&) {});
}

void AppDelegate::onMenuUtilitiesViewDICOMDictionary(NSObject*)
{
    RunTool<NSTagDictionary>([](NSTagDictionary& dictionary) { dictionary.setViewMode(true); });
}

void AppDelegate::onMenuUtilitiesCreateDICOMDictionary(NSObject*)
{
    NSSavePanel panel = NSSavePanel::savePanel();
    panel.setNameFieldStringValue(QStringLiteral("Dictionary.dic"));
    panel.setDirectoryURL(QUrl::fromLocalFile(NSUtilities::getDictionaryFolder()));
    panel.setAllowedFileTypes(DictionaryTypes());
    const NSModalResponse answer = panel.runModal();
    panel.close();
    panel.orderOut();
    const NSString path = panel.URL().toLocalFile();
    if (answer != NSModalResponseOK || path.isEmpty()) return;
    // Made under the user's umask and never widened afterwards: a dictionary file is the user's own, not
    // one every account may rewrite. An existing file keeps its entries and its mode.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
    {
        NSUtilities::showWarningMessage(QFileInfo(path).fileName() + QStringLiteral("\nThe file could not be created."));
        return;
    }
    file.close();
    RunDictionaryEditor(path);
}

void AppDelegate::onMenuUtilitiesEditDICOMDictionary(NSObject*)
{
    const NSString workingDirectory = NSUtilities::getWorkingDirectory();
    NSOpenPanel panel = NSOpenPanel::openPanel();
    panel.setDirectoryURL(QUrl::fromLocalFile(NSUtilities::getDictionaryFolder()));
    panel.setCanChooseFiles(true);
    panel.setCanChooseDirectories(false);
    panel.setAllowsMultipleSelection(false);
    panel.setAllowedFileTypes(DictionaryTypes());
    panel.setPrompt(QStringLiteral("Select"));
    panel.setTitle(QStringLiteral("Select Dictionary"));
    const NSModalResponse answer = panel.runModal();
    NSUtilities::setWorkingDirectory(workingDirectory);
    panel.close();
    panel.orderOut();
    const NSString path = panel.URL().toLocalFile();
    if (answer != NSModalResponseOK || path.isEmpty()) return;
    RunDictionaryEditor(path);
}
