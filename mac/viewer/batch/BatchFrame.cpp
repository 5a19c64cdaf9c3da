/*
 * Runs a batch job over a folder of files and keeps its window, progress, log and summary in step.
 * run() scans the folder into a list, lets the spec rearrange it or call the run off, then takes
 * the files one by one: look for Cancel, name the output, ask before overwriting, call the work,
 * log and count. The overwrite answers, the progress session and the count are members these steps
 * share; beginProgress() clears the answers and opens the session, so it comes before the first
 * stepProgress() or mayWrite(). A test hook can make chosen writes fail.
 */
#include "BatchFrame.h"

#include "CDicomFile.h"
#include "CStringA.h"
#include "FrameExport.h"
#include "ModalWaitSession.h"
#include "NSAlert.h"
#include "NSApplication.h"
#include "NSHelpManager.h"
#include "NSTextView.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"
#include "NSWaitMessage.h"
#include "NSWaitProgressCancel.h"
#include "Utility.h"

#include <QCheckBox>
#include <QLineEdit>
#include <algorithm>
#include <cctype>
#include <array>
#include <chrono>
#include <cmath>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace
{
// One hook for the whole process, empty until a test sets it; while it is empty, writes take the
// normal path.
std::function<bool(const std::string&)>& WriteFailure()
{
    static std::function<bool(const std::string&)> fails;
    return fails;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) {
                                                  // std::tolower is undefined for negative values,
                                                  // which a plain char can hold for bytes above 127,
                                                  // hence the casts.
                                                  return std::tolower(static_cast<unsigned char>(x)) ==
                                                         std::tolower(static_cast<unsigned char>(y));
                                              });
}

NSString FromPath(const std::string& path)
{
    return QString::fromUtf8(path.data(), qsizetype(path.size()));
}
} // namespace

BatchWindowSpec BatchWindowSpec::withTexts(const char* doing, const char* done, NSString summaryTitle,
                                           NSString helpAnchor, NSString actionButton, NSString suffix)
{
    BatchWindowSpec spec;
    // The verbs are keys of their own, put into the translated formats before the counts fill them.
    const NSString doingText = LoadLocaleText(QLatin1String(doing));
    // arg() fills only %1; %d, %lu and %zu pass through untouched for the later asprintf calls,
    // which take their values by position. A translation must therefore keep those specifiers in
    // the same order and of the same type.
    spec.progressText = LoadLocaleText(QStringLiteral("%1 file %d from %lu")).arg(doingText);
    spec.progressTextEach = LoadLocaleText(QStringLiteral("%1 file %ld from %lu")).arg(doingText);
    spec.summaryTitle = std::move(summaryTitle);
    spec.summaryText = LoadLocaleText(QStringLiteral("%zu files were %1 in %d min and %d sec"))
                           .arg(LoadLocaleText(QLatin1String(done)));
    spec.helpAnchor = std::move(helpAnchor);
    spec.actionButton = std::move(actionButton);
    spec.suffix = std::move(suffix);
    return spec;
}

BatchFrame::BatchFrame(NSString nibName, BatchWindowSpec spec)
    : NSWindowController(std::move(nibName)), m_spec(std::move(spec)), m_clock(&BatchFrame::absoluteTime)
{
}

double BatchFrame::absoluteTime()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// Once the window is loaded its controls win over m_options, field by field; a control the window
// lacks leaves the stored value standing. m_options itself is not changed here.
BatchOptions BatchFrame::options() const
{
    BatchOptions options = m_options;
    if (!isWindowLoaded()) return options;
    if (auto* folder = outlet<QLineEdit>("textFieldFolder")) options.folder = folder->text();
    if (auto* box = outlet<QCheckBox>("checkIncludeSubdirectories"))
        options.includeSubdirectories = box->isChecked();
    if (auto* box = outlet<QCheckBox>("checkOverwritePrompt")) options.overwritePrompt = box->isChecked();
    // Windows without the suffix box never write in place.
    if (auto* box = outlet<QCheckBox>("checkAddSuffix")) options.addSuffix = box->isChecked();
    return options;
}

void BatchFrame::setOptions(const BatchOptions& options)
{
    // Stored before the controls are set, so a value whose control this window lacks still reaches
    // options().
    m_options = options;
    if (!isWindowLoaded()) return;
    if (auto* folder = outlet<QLineEdit>("textFieldFolder")) folder->setText(options.folder);
    if (auto* box = outlet<QCheckBox>("checkIncludeSubdirectories"))
        box->setChecked(options.includeSubdirectories);
    if (auto* box = outlet<QCheckBox>("checkOverwritePrompt")) box->setChecked(options.overwritePrompt);
    if (auto* box = outlet<QCheckBox>("checkAddSuffix")) box->setChecked(options.addSuffix);
}

void BatchFrame::windowDidLoad()
{
    if (auto* button = outlet<QPushButton>(m_spec.actionButton.toLatin1().constData()))
        button->setEnabled(false);
    connectButton("buttonBrowse", &BatchFrame::onButtonBrowse);
    connectButton("buttonHelp", &BatchFrame::onButtonHelp);
    connectButton("buttonClose", &BatchFrame::onButtonClose);
}

void BatchFrame::windowWillClose()
{
    // Only the run of this window ends; a window shown without one stops nothing else.
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(1);
}

void BatchFrame::onButtonBrowse()
{
    // The export commands' folder chooser ("Select Folder", one folder, no files).
    QUrl last;
    const NSString path = FrameExport::chooseFolder(last);
    // An empty path leaves the folder and the button as they were.
    if (path.isEmpty()) return;
    m_options.folder = path;
    if (auto* folder = outlet<QLineEdit>("textFieldFolder")) folder->setText(path);
    if (auto* button = outlet<QPushButton>(m_spec.actionButton.toLatin1().constData()))
        button->setEnabled(true);
}

void BatchFrame::onButtonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(m_spec.helpAnchor);
}

bool BatchFrame::isSkippedName(const fs::path& path)
{
    static constexpr std::array<std::string_view, 8> kExtensions = {"txt", "jpg",  "jpeg", "jpe",
                                                                    "tif", "tiff", "png",  "bmp"};
    static constexpr std::array<std::string_view, 3> kNames = {".DS_Store", "DICOMDIR", "DICOMDIR.old"};
    const std::string name = path.filename().string();
    for (std::string_view skipped : kNames)
        if (EqualsIgnoringCase(name, skipped)) return true;
    const size_t dot = name.rfind('.');
    // A leading dot does not start an extension: ".txt" is kept, "scan.TXT" is skipped, and a name
    // without any dot such as IM0001 is kept.
    if (dot == std::string::npos || dot == 0) return false;
    const std::string_view extension = std::string_view(name).substr(dot + 1);
    return std::any_of(kExtensions.begin(), kExtensions.end(),
                       [&](std::string_view skipped) { return EqualsIgnoringCase(extension, skipped); });
}

void BatchFrame::walkFolder(const std::string& folder, bool includeSubdirectories, bool applySkipList,
                            const std::function<bool(const fs::path&)>& visit)
{
    std::error_code ec;
    // A folder that is gone gives an empty walk; links to folders are listed but never entered.
    fs::recursive_directory_iterator it(fs::path(folder), fs::directory_options::skip_permission_denied, ec);
    const fs::recursive_directory_iterator end;
    // An error while advancing lands in ec and ends the walk quietly; the files visited until then
    // stand.
    for (; !ec && it != end; it.increment(ec))
    {
        const fs::path& path = it->path();
        // Kept apart from ec, which the loop tests: an entry whose status cannot be read must not
        // end the whole walk. Such an entry counts as no directory and goes on to the tests below.
        std::error_code statError;
        if (fs::is_directory(path, statError))
        {
            // Has to happen before the iterator is advanced, since advancing is what enters the
            // folder.
            if (!includeSubdirectories) it.disable_recursion_pending();
            continue;
        }
        if (applySkipList && isSkippedName(path)) continue;
        if (!visit(path)) return;
    }
}

std::vector<std::string> BatchFrame::scanFolder()
{
    std::vector<std::string> files;
    const BatchOptions now = options();
    NSWaitMessage wait;
    wait.setMessageString(QStringLiteral("Scanning directories"));
    ModalWaitSession session(wait);
    // With keepPath set the skip list is off, as such a window may want the very names the list
    // drops, .jpg for example. The visitor returns true in every case, so a file that is turned
    // down never cuts the scan short.
    walkFolder(now.folder.toStdString(), now.includeSubdirectories, !m_spec.keepPath,
               [&](const fs::path& path)
               {
                   if (m_spec.keepPath)
                   {
                       if (m_spec.keepPath(path)) files.push_back(path.string());
                       return true;
                   }
                   CDicomFile file;
                   if (!file.ReadHeader(CStringA(path.string().c_str()), true)) return true;
                   if (!m_spec.keep || m_spec.keep(file)) files.push_back(path.string());
                   return true;
               });
    return files;
}

// With the suffix "_uc.dcm", /a/scan.dcm gives /a/scan_uc.dcm and /a/IM.001 gives
// /a/IM.001_uc.dcm. An empty suffix is tested before the check box, so a window without one gets
// an empty path even when addSuffix is off.
std::string BatchFrame::outputPathFor(const std::string& source) const
{
    if (m_spec.suffix.isEmpty()) return std::string();
    if (!options().addSuffix) return source;
    return baseName(source) + m_spec.suffix.toStdString();
}

std::string BatchFrame::baseName(const std::string& source)
{
    if (NSUtilities::hasArithmeticExtension(FromPath(source))) return source;
    return fs::path(source).replace_extension().string();
}

bool BatchFrame::mayWrite(const std::string& output)
{
    std::error_code ec;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as an
    // existing output and is asked about.
    if (output.empty() || !fs::exists(fs::symlink_status(output, ec))) return true;
    if (m_skipAll) return false;
    if (!options().overwritePrompt || m_overwriteAll) return true;
    const NSString name = FromPath(fs::path(output).filename().string());
    switch (NSUtilities::showOverwriteMessage(
        LoadLocaleText(QStringLiteral("The file %1 already exists!")).arg(name)))
    {
    case 1000:
        return true;
    case 1001:
        m_overwriteAll = true;
        return true;
    case 1003:
        m_skipAll = true;
        return false;
    // Any other answer refuses this one output and sets no flag, so the next existing one is asked
    // about again.
    default:
        return false;
    }
}

void BatchFrame::splitElapsed(double seconds, int& minutes, int& rest)
{
    // Rounded to whole seconds before the split, so the rest stays below 60: 119.6 becomes 120 and
    // gives 2 min 0 sec, not 1 min 60 sec.
    const int total = int(std::floor(seconds + 0.5));
    minutes = total / 60;
    rest = total % 60;
}

size_t BatchFrame::run(const BatchWork& work)
{
    // Taken before the scan, so the summary's time covers scanning and any wait for an answer as
    // well as the work.
    const double start = now();
    std::vector<std::string> files = scanFolder();
    // Comes before the empty test, so a list that arrange empties also ends as nothing to do.
    if (m_spec.arrange) m_spec.arrange(files);
    if (files.empty())
    {
        if (!m_spec.silent) NSUtilities::showInformationMessage(QStringLiteral("Nothing to do."));
        return 0;
    }
    if (m_spec.beforeProgress && !m_spec.beforeProgress(files)) return 0;
    const unsigned long total = files.size();
    m_count = 0;
    beginProgress(total);
    for (size_t i = 0; i < files.size(); ++i)
    {
        if (!stepProgress(i + 1, total)) break;
        BatchFile file{files[i], outputPathFor(files[i]), i, this, &files, {}, false};
        // A refused output skips the work, and the file is neither logged nor counted. An empty
        // output is not asked about here.
        if (!file.output.empty() && !mayWrite(file.output)) continue;
        const bool done = work && work(file);
        if (done || file.logAlways) appendToLog(file.logLine.empty() ? files[i] : file.logLine);
        if (done) ++m_count;
    }
    endProgress();
    // Read from the member rather than counted in the loop, because the work may have added to it
    // through recordDone().
    const size_t count = m_count;
    if (!m_spec.silent) showSummary(count, now() - start);
    return count;
}

// Adds to the same count as run() does: a source whose work calls this and also returns true
// counts twice, once for each.
void BatchFrame::recordDone(const std::string& path)
{
    appendToLog(path);
    ++m_count;
}

void BatchFrame::beginProgress(unsigned long total)
{
    // "Yes To All" and "No To All" hold for one run only; without this reset the last run's answer
    // would silently decide this one.
    m_overwriteAll = false;
    m_skipAll = false;
    m_session = std::make_unique<NSWaitProgressSession>(
        QString::asprintf(m_spec.progressText.toUtf8().constData(), 1, total), total);
}

bool BatchFrame::stepProgress(unsigned long n, unsigned long total)
{
    // Cancel is looked at before each file; setting the text then hands pending events on, so a Cancel
    // pressed during the last file is seen here, before the one after this.
    if (!m_session || m_session->isCanceled()) return false;
    m_session->step(QString::asprintf(m_spec.progressTextEach.toUtf8().constData(), long(n), total),
                    double(n));
    return true;
}

// Meaningful only between beginProgress() and endProgress(): with the session gone it gives false
// even after a Cancel, so a caller that needs the answer asks before closing.
bool BatchFrame::isCanceled() const
{
    return m_session && m_session->isCanceled();
}

void BatchFrame::endProgress()
{
    m_session.reset();
}

// The window belongs to the session, so the pointer must not be kept past endProgress().
NSWaitProgressCancel* BatchFrame::progressWindow() const
{
    return m_session ? &m_session->progressWindow() : nullptr;
}

void BatchFrame::appendToLog(const std::string& path)
{
    // The separator goes in front of each entry but the first, so the log never ends in an empty
    // line. The view gets the bare path, since appendPlainText starts a new paragraph itself.
    if (!m_log.isEmpty()) m_log += QStringLiteral("\r\n");
    m_log += FromPath(path);
    if (auto* view = outlet<NSTextView>("textViewProcessedFiles"))
    {
        // Only the new line goes to the view: it holds the log already, and a long run stays linear.
        view->appendPlainText(FromPath(path));
        view->moveCursor(QTextCursor::End);
        view->ensureCursorVisible();
        // Drawn now rather than by a pass of the event loop: input (a Cancel click) waits for the next
        // file's progress text, which is where the run looks for it.
        view->viewport()->repaint();
    }
}

void BatchFrame::showSummary(size_t count, double seconds, const NSString& summaryText)
{
    int minutes = 0, rest = 0;
    splitElapsed(seconds, minutes, rest);
    const NSString& text = summaryText.isEmpty() ? m_spec.summaryText : summaryText;
    // The format, whether the spec's or the caller's, must take a size_t and two ints in this
    // order (%zu, %d, %d). The text is stored before the alert opens, so lastSummary() already
    // holds it while the alert is up.
    m_lastSummary = QString::asprintf(text.toUtf8().constData(), count, minutes, rest);
    NSAlert alert;
    alert.setWindowTitle(g_nsApplication);
    alert.addButtonWithTitle(QStringLiteral("OK"));
    alert.setMessageText(m_spec.summaryTitle);
    alert.setInformativeText(m_lastSummary);
    alert.setAlertStyle(NSAlertStyleInformational);
    // Without a loaded window there is nothing to attach a sheet to, so the alert runs on its own.
    if (isWindowLoaded())
        alert.beginSheetModalForWindow_completionHandler(window(), {});
    else
        alert.runModal();
}

void BatchFrame::setWriteFailureForTests(std::function<bool(const std::string&)> fails)
{
    // Stays in force for every later write by any window until it is replaced; an empty function
    // turns it off.
    WriteFailure() = std::move(fails);
}

bool BatchFrame::writeFailsForTests(const std::string& path)
{
    return WriteFailure() && WriteFailure()(path);
}

bool BatchFrame::writeFileReplacing(const std::string& path, const std::function<bool(FILE*)>& write)
{
    if (WriteFailure() && WriteFailure()(path))
    {
        // The replacement starts as a real one would and breaks off, so what the failure leaves behind
        // is what a full disc would.
        WriteFileReplacing(CStringA(path.c_str()),
                           [](FILE* file)
                           {
                               // Some content is written before the false, so the replacement
                               // breaks off with a part-filled file rather than an empty one.
                               std::fputs("partial", file);
                               return false;
                           });
        return false;
    }
    return WriteFileReplacing(CStringA(path.c_str()), write);
}

bool BatchFrame::writeDicomFile(CDicomFile& file, const std::string& path)
{
    // The empty writer is never called, because writeFileReplacing() asks the hook again and takes
    // its failing branch. The hook must therefore give the same answer each time it is asked about
    // a path.
    if (WriteFailure() && WriteFailure()(path)) return writeFileReplacing(path, {});
    // The core replaces the file through a temporary one renamed over it.
    if (!file.WriteFile(CStringA(path.c_str()))) return false;
    std::error_code ec;
    // Success is confirmed on disk: the path must be a regular file with content. The closing test
    // of ec matters because file_size returns the largest possible value on an error, which would
    // pass as greater than 0.
    return fs::is_regular_file(path, ec) && fs::file_size(path, ec) > 0 && !ec;
}
