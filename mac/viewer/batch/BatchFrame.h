// What every batch window shares: choosing and scanning the source folder, naming outputs beside their
// sources, the overwrite question, the progress window with Cancel, the processed-files log, the
// summary, help and closing. A window derives from it, names its texts and its scan test, and hands the
// work on one file to run(); the frame also runs without a loaded window, so tests drive it on folders.
#pragma once

#include "MacTypes.h"
#include "NSWaitProgressCancel.h"
#include "NSWindowController.h"

#include <QPushButton>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDicomFile;

// The fixed texts and names of one window.
struct BatchWindowSpec
{
    // Before the first file with %d and %lu ("Converting file %d from %lu"), then for each file with
    // %ld and %lu ("Converting file %ld from %lu").
    NSString progressText;
    NSString progressTextEach;
    // The summary sheet's message, and its informative text with %zu, %d and %d (files, min, sec).
    NSString summaryTitle;
    NSString summaryText;
    NSString helpAnchor;
    // The action button, disabled until a folder is chosen ("buttonConvert", ...).
    NSString actionButton;
    // Appended to the base name when checkAddSuffix is on ("_uc.dcm"); empty for windows without it.
    NSString suffix;
    // The scan's test after the header was read; unset keeps every file whose header reads.
    std::function<bool(CDicomFile&)> keep;
    // Set for windows that choose files by name alone: no skip list, no header read.
    std::function<bool(const std::filesystem::path&)> keepPath;
    // No summary and no "Nothing to do." (the movie windows).
    bool silent = false;
    // Rearranges the scanned list before the run (the UID window orders it by study tree); unset keeps
    // the walk's order.
    std::function<void(std::vector<std::string>&)> arrange;
    // Called with the non-empty list before the progress window opens (a confirmation, a plan over all
    // files); false ends the run there, with neither progress nor summary.
    std::function<bool(const std::vector<std::string>&)> beforeProgress;

    // The texts in the common form: "<doing> file %d from %lu" and "%zu files were <done> in %d min and
    // %d sec" ("Converting"/"converted", "Exporting"/"exported", ...).
    static BatchWindowSpec withTexts(const char* doing, const char* done, NSString summaryTitle,
                                     NSString helpAnchor, NSString actionButton,
                                     NSString suffix = NSString());
};

// The check boxes and folder of a run; the window's controls when its window is loaded.
struct BatchOptions
{
    NSString folder;
    bool includeSubdirectories = true;
    bool overwritePrompt = true;
    bool addSuffix = true;
};

class BatchFrame;

// One file of a run, as the window's work sees it.
struct BatchFile
{
    std::string source;
    // The frame's output (suffix or in place); empty for windows that name their outputs themselves,
    // which ask mayWrite() for each one before writing it.
    std::string output;
    size_t index = 0;
    BatchFrame* frame = nullptr;
    // The whole list of the run, in processing order (index is this file's place in it).
    const std::vector<std::string>* list = nullptr;
    // Set by the work: logged in place of the source path; and logged even when the work gives false
    // (then still not counted).
    std::string logLine;
    bool logAlways = false;
};

// The work on one file: true when it was done and every output it counts was written and verified;
// false skips it (neither logged nor counted).
using BatchWork = std::function<bool(BatchFile&)>;

class BatchFrame : public NSWindowController
{
  public:
    BatchFrame(NSString nibName, BatchWindowSpec spec);

    const BatchWindowSpec& spec() const { return m_spec; }
    BatchOptions options() const;
    // Sets the controls too when the window is loaded.
    void setOptions(const BatchOptions& options);

    // Folder chooser: an OK with a path puts it into textFieldFolder and enables the action button.
    void onButtonBrowse();
    void onButtonHelp();
    void onButtonClose() { close(); }

    // The files to process, in the order of the walk (which is the file system's, never sorted).
    std::vector<std::string> scanFolder();

    // The whole job: scan, "Nothing to do." or the progress window and one call of the work per file,
    // Cancel seen between files, then the summary. The number of files done.
    size_t run(const BatchWork& work);

    // The frame's output for a source: the base (the path without its extension, or whole when the
    // extension is empty or all digits) with the suffix, or the source itself with the suffix box off.
    std::string outputPathFor(const std::string& source) const;
    // The source without its extension, kept whole when the extension is empty or all digits
    // (scan.dcm: scan; IM0001, IM.001 and 1.2.840.5.7 stay whole).
    static std::string baseName(const std::string& source);
    // The overwrite question for an output that exists, with this run's Yes To All / No To All; true
    // when it may be written. Nothing is asked for a path that does not exist.
    bool mayWrite(const std::string& output);

    // The log joined by CR LF; never cleared, a later run appends to it.
    const NSString& processedFiles() const { return m_log; }
    // The summary's informative text of the last run (empty before one).
    const NSString& lastSummary() const { return m_lastSummary; }
    // The progress window while a run is on; null otherwise.
    NSWaitProgressCancel* progressWindow() const;
    // Inside a run's work: logs and counts another file as done (one written output that several
    // sources went into).
    void recordDone(const std::string& path);

    // The run's clock in seconds; tests set their own.
    void setClock(std::function<double()> clock) { m_clock = std::move(clock); }
    static double absoluteTime();

    // Writes the file to the path through a temporary file renamed over it, so a failed write keeps
    // any file that was there (the source itself when writing in place). True only when it was written.
    static bool writeDicomFile(CDicomFile& file, const std::string& path);
    // The same for any other output: `write` fills the temporary file.
    static bool writeFileReplacing(const std::string& path, const std::function<bool(FILE*)>& write);
    // Tests: while set, a write to a path for which it answers true fails part-way through.
    static void setWriteFailureForTests(std::function<bool(const std::string&)> fails);
    // Whether that hook fails the path: for outputs made by a writer of their own (HTML reports).
    static bool writeFailsForTests(const std::string& path);

    // The folder walk alone, for windows that scan their own way (the searches): every file under the
    // folder not on the skip lists, depth first, links to folders never entered; the visitor answers
    // false to stop the walk.
    static void walkFolder(const std::string& folder, bool includeSubdirectories, bool applySkipList,
                           const std::function<bool(const std::filesystem::path&)>& visit);
    static bool isSkippedName(const std::filesystem::path& path);
    // The integer seconds, minutes and rest of a run's duration.
    static void splitElapsed(double seconds, int& minutes, int& rest);

  protected:
    // The pieces of run(), for a window that walks its own way (study mode) and still shows the same
    // progress, log, summary and time. beginProgress opens the progress window with the first text and
    // clears the overwrite flags; stepProgress is false once Cancel was seen, else shows the text of
    // file n; endProgress closes the window.
    void beginProgress(unsigned long total);
    bool stepProgress(unsigned long n, unsigned long total);
    bool isCanceled() const;
    void endProgress();
    void appendToLog(const std::string& path);
    // The summary sheet; its informative text is the window's summaryText unless the caller gives its own.
    void showSummary(size_t count, double seconds, const NSString& summaryText = NSString());
    double now() const { return m_clock(); }

    // Disables the action button and connects Browse, Help and Close; subclasses call it first.
    void windowDidLoad() override;
    // Ends the window's modal run with 1.
    void windowWillClose() override;
    // Connects a button of the loaded window to a member.
    template <class Self> void connectButton(const char* name, void (Self::*action)())
    {
        if (auto* button = outlet<QPushButton>(name))
            QObject::connect(button, &QPushButton::clicked, this,
                             [this, action] { (static_cast<Self*>(this)->*action)(); });
    }

  private:
    BatchWindowSpec m_spec;
    BatchOptions m_options;
    NSString m_log;
    NSString m_lastSummary;
    std::function<double()> m_clock;
    std::unique_ptr<NSWaitProgressSession> m_session;
    size_t m_count = 0;
    bool m_overwriteAll = false;
    bool m_skipAll = false;
};
