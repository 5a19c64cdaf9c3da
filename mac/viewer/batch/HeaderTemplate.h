// Header templates (".kdt") for the batch windows that make new DICOM objects: reading one, choosing
// one in a panel, and putting its elements into a new object; and the record of which outputs a run
// has written, so that a run never replaces a file it did not make.
#pragma once

#include "MacTypes.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <utility>

class CDicomFile;
class QWidget;

class HeaderTemplate
{
  public:
    using Tag = std::pair<uint16_t, uint16_t>;

    // The template file read into a new object; null when the path is empty or does not read.
    static std::unique_ptr<CDicomFile> read(const NSString& path);
    // Asks for a template file (".kdt") in an open panel that starts in the template folder; the
    // working folder is kept. Empty on Cancel.
    static NSString choosePath();
    // The Edit and Create buttons of the template windows: hides the window (sent to the back first when
    // asked), sends the Utilities template action to the application's delegate, then brings the window
    // back as the key window.
    static void runTemplateCommand(QWidget* window, const NSString& action, bool orderBack);

    // Puts every element of the template into a new object, in the template's order (an element of the
    // same tag takes the template's value). Left out: what CDicomFile::TemplateMayReplace refuses (the
    // meta group, group lengths, the pixels and their description), the SOP class and instance UIDs,
    // which name the object made here and must agree with its meta group, and the caller's tags.
    static void apply(CDicomFile& object, CDicomFile& tmpl, std::initializer_list<Tag> leftOut = {});

    // The template's Rows and Columns (0 when it has none), and whether it asks for grey pictures.
    static int rows(const CDicomFile& tmpl);
    static int columns(const CDicomFile& tmpl);
    static bool wantsGrey(const CDicomFile& tmpl);
};

// The outputs one run has written. A path may be written when nothing is there yet, or when this run
// wrote it (two sources with one output name: the later replaces the earlier); anything else there,
// be it a file, a link or a folder, belongs to someone else and is left alone.
class RunOutputs
{
  public:
    bool mayWrite(const std::string& path) const;
    void wrote(const std::string& path) { m_written.insert(path); }
    bool hasWritten(const std::string& path) const { return m_written.count(path) != 0; }

  private:
    std::set<std::string> m_written;
};
