// The save panel: a title, a prompt, allowed file types and a folder to start in; run modally it
// answers OK (1) with the chosen URL or Cancel (0). Tests answer it through the panel hook.
#pragma once

#include "MacTypes.h"

#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>
#include <vector>

constexpr NSModalResponse NSModalResponseOK = 1;
constexpr NSModalResponse NSModalResponseCancel = 0;

class NSSavePanel
{
  public:
    NSSavePanel() = default;
    virtual ~NSSavePanel() = default;
    static NSSavePanel savePanel() { return NSSavePanel(); }

    void setTitle(const NSString& title) { m_title = title; }
    void setPrompt(const NSString& prompt) { m_prompt = prompt; }
    void setCanCreateDirectories(bool can) { m_canCreateDirectories = can; }
    // File extensions without the dot; empty allows every type.
    void setAllowedFileTypes(const QStringList& types) { m_allowedFileTypes = types; }
    void setNameFieldStringValue(const NSString& name) { m_nameField = name; }
    void setDirectoryURL(const QUrl& folder) { m_directory = folder; }

    const NSString& title() const { return m_title; }
    const NSString& prompt() const { return m_prompt; }
    bool canCreateDirectories() const { return m_canCreateDirectories; }
    const QStringList& allowedFileTypes() const { return m_allowedFileTypes; }
    const NSString& nameFieldStringValue() const { return m_nameField; }
    const QUrl& directoryURL() const { return m_directory; }
    virtual bool isOpenPanel() const { return false; }

    // NSModalResponseOK with the chosen paths kept, else NSModalResponseCancel.
    NSModalResponse runModal();
    // The first chosen path as a file URL; empty before an OK.
    QUrl URL() const { return m_urls.empty() ? QUrl() : m_urls.front(); }
    // Nothing is left on screen after runModal returns; kept for the callers' sequence.
    void orderOut() {}
    void close() {}

    // While set, runModal asks the hook in place of a file dialog: the paths chosen, or none for
    // Cancel.
    using Hook = std::function<std::optional<QStringList>(const NSSavePanel& panel)>;
    static void setPanelHook(Hook hook);

  protected:
    std::vector<QUrl> m_urls;
    NSString m_title;
    NSString m_prompt;
    NSString m_nameField;
    QUrl m_directory;
    QStringList m_allowedFileTypes;
    bool m_canCreateDirectories = false;
    // The open panel's choices, read by the dialog that runModal shows.
    bool m_canChooseFiles = false;
    bool m_canChooseDirectories = false;
    bool m_allowsMultipleSelection = false;
};
