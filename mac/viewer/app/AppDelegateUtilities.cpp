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

void RunDictionaryEditor(const NSString& path)
{
    NSEditDictionary editor;
    editor.setPathName(path);
    editor.runModal();
    CloseWindow(editor);
}

const QStringList& DictionaryTypes()
{
    static const QStringList types{QStringLiteral("dic"), QStringLiteral("txt")};
    return types;
}
} // namespace

void AppDelegate::onMenuUtilitiesCompareFiles(NSObject*)
{
    NSCompareFiles panel;
    panel.runModal();
    CloseWindow(panel);
}

void AppDelegate::onMenuUtilitiesDICOMHexViewer(NSObject*)
{
    NSDicomFileHEXViewer viewer;
    viewer.NSDicomHeaderHEXViewer::initialize();
    viewer.runModal();
    CloseWindow(viewer);
}

void AppDelegate::onMenuUtilitiesFileHEXEditor(NSObject*)
{
    NSFileHexEditor editor;
    editor.NSTagHexEditor::initialize();
    editor.runModal();
    CloseWindow(editor);
}

void AppDelegate::onMenuUtilitiesUIDGenerator(NSObject*)
{
    NSUIDGenerator generator;
    generator.runModal();
    CloseWindow(generator);
}

void AppDelegate::onMenuUtilitiesViewDICOMDictionary(NSObject*)
{
    NSTagDictionary dictionary;
    dictionary.setViewMode(true);
    dictionary.runModal();
    CloseWindow(dictionary);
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
