/*
 * Drives the batch anonymising window, from template choice to the log file. The button handlers
 * collect a template, rectangles and box states; PrepareWork then hands these to m_work, which
 * does the work on the files. From there a run takes one of two paths: file mode passes a callback
 * to the shared run(), while study mode scans folders and drives the progress window itself
 * through callbacks in a StudyRun. Both paths need PrepareWork first, and both end in saveLogData,
 * which writes or drops the entries gathered in m_work.
 */
#include "NSBatchAnonymize.h"

#include "CDicomFile.h"
#include "ModalWaitSession.h"
#include "NSAnonymizingAttention.h"
#include "NSAnonymizingOptions.h"
#include "NSAnonymizingRectangles.h"
#include "NSOpenPanel.h"
#include "NSUtilities.h"
#include "NSWaitMessage.h"

#include <QCheckBox>
#include <QLineEdit>
#include <ctime>

namespace
{
// The result holds UTF-8 bytes, so its length counts bytes, not characters: "é" takes two.
CStringA Local(const NSString& path)
{
    return CStringA(path.toUtf8().constData());
}

} // namespace

// Spec receives this before the base and m_work are constructed. It may only store the pointer in
// its lambda; touching a member there, or calling the hook from the base constructor, would use an
// object that does not exist yet.
NSBatchAnonymize::NSBatchAnonymize(NSString nibName) : BatchFrame(std::move(nibName), Spec(this)) {}

BatchWindowSpec NSBatchAnonymize::Spec(NSBatchAnonymize* self)
{
    BatchWindowSpec spec = BatchWindowSpec::withTexts(
        "Anonymizing", "anonymized", QStringLiteral("Batch Anonymize"), QStringLiteral("batch_anonymize"),
        QStringLiteral("buttonAnonymize"), QStringLiteral("_anon.dcm"));
    // The file mode warns, and plans the new UIDs over every scanned file, before its progress window.
    spec.beforeProgress = [self](const std::vector<std::string>& files)
    {
        NSAnonymizingAttention::showIfNeeded();
        self->m_work.planFiles(files);
        return true;
    };
    return spec;
}

NSBatchAnonymize::~NSBatchAnonymize() = default;

// Starts from the stored choices and lets each box that is found override its own value, so a
// control absent from the window leaves the stored one in force.
AnonymizeChoices NSBatchAnonymize::choices() const
{
    AnonymizeChoices now = m_choices;
    if (!isWindowLoaded()) return now;
    if (auto* box = outlet<QCheckBox>("checkCreateDICOMDIR")) now.createDICOMDIR = box->isChecked();
    if (auto* box = outlet<QCheckBox>("checkCreateLog")) now.createLog = box->isChecked();
    if (auto* box = outlet<QCheckBox>("checkAnonymizeOnlyTemplateFields"))
        now.onlyTemplateFields = box->isChecked();
    return now;
}

void NSBatchAnonymize::setChoices(const AnonymizeChoices& choices)
{
    m_choices = choices;
    if (!isWindowLoaded()) return;
    if (auto* box = outlet<QCheckBox>("checkCreateDICOMDIR")) box->setChecked(choices.createDICOMDIR);
    if (auto* box = outlet<QCheckBox>("checkCreateLog")) box->setChecked(choices.createLog);
    if (auto* box = outlet<QCheckBox>("checkAnonymizeOnlyTemplateFields"))
        box->setChecked(choices.onlyTemplateFields);
}

void NSBatchAnonymize::windowDidLoad()
{
    BatchFrame::windowDidLoad();
    // A loaded window starts with no template and fresh rectangles, so the two controls that
    // depend on a template begin disabled.
    pTemplate.reset();
    rcRect = {};
    EnableTemplateControls(false);
    connectButton("buttonSelectTemplate", &NSBatchAnonymize::onButtonSelectTemplate);
    connectButton("buttonClear", &NSBatchAnonymize::onButtonClear);
    connectButton("buttonRectangles", &NSBatchAnonymize::onButtonRectangles);
    connectButton("buttonOptions", &NSBatchAnonymize::onButtonOptions);
    connectButton("buttonAnonymize", &NSBatchAnonymize::onButtonAnonymize);
}

void NSBatchAnonymize::windowWillClose()
{
    pTemplate.reset();
    BatchFrame::windowWillClose();
}

void NSBatchAnonymize::EnableTemplateControls(bool loaded)
{
    if (!isWindowLoaded()) return;
    if (auto* box = outlet<QCheckBox>("checkAnonymizeOnlyTemplateFields")) box->setEnabled(loaded);
    if (auto* button = outlet<QPushButton>("buttonClear")) button->setEnabled(loaded);
}

void NSBatchAnonymize::onButtonSelectTemplate()
{
    // Choosing a template does not move the folder the other open panels start in.
    const NSString workingDirectory = NSUtilities::getWorkingDirectory();
    NSOpenPanel panel = NSOpenPanel::openPanel();
    panel.setAllowsMultipleSelection(false);
    panel.setCanChooseFiles(true);
    panel.setCanChooseDirectories(false);
    panel.setAllowedFileTypes({QStringLiteral("kat")});
    panel.setDirectoryURL(QUrl::fromLocalFile(NSUtilities::getTemplateFolder()));
    const NSModalResponse answer = panel.runModal();
    // Put back before the answer is looked at, so that a cancelled panel restores the folder too.
    // Cancelling also leaves the current template loaded.
    NSUtilities::setWorkingDirectory(workingDirectory);
    panel.close();
    panel.orderOut();
    if (answer != NSModalResponseOK || panel.URLs().empty()) return;
    const NSString path = panel.URLs().front().toLocalFile();
    if (!path.isEmpty()) selectTemplate(path);
}

bool NSBatchAnonymize::selectTemplate(const NSString& path)
{
    // Read into a separate object, so pTemplate is replaced only after a good read. A failed read
    // goes through onButtonClear, which keeps the pointer, the path field and the enabled controls
    // in step.
    auto loaded = std::make_unique<CDicomFile>();
    if (!loaded->ReadTemplate(Local(path)))
    {
        NSUtilities::showWarningMessage(QStringLiteral("The template file could not be read."));
        onButtonClear();
        return false;
    }
    pTemplate = std::move(loaded);
    if (auto* field = outlet<QLineEdit>("textFieldTemplate")) field->setText(path);
    EnableTemplateControls(true);
    return true;
}

void NSBatchAnonymize::onButtonClear()
{
    // The only-template box keeps its state; the next run passes it on as it stands.
    pTemplate.reset();
    if (auto* field = outlet<QLineEdit>("textFieldTemplate")) field->clear();
    EnableTemplateControls(false);
}

void NSBatchAnonymize::onButtonRectangles()
{
    NSAnonymizingRectangles window;
    window.setRectangles(rcRect.data());
    // Only an answer of 1 copies the rectangles back; any other leaves rcRect as it was. Both
    // calls work on the array's bare pointer, whose length is eight.
    if (window.runModal() == 1) window.getRectangles(rcRect.data());
}

void NSBatchAnonymize::onButtonOptions()
{
    NSAnonymizingOptions window;
    window.runModal();
}

void NSBatchAnonymize::PrepareWork()
{
    m_work.beginRun();
    // m_work gets a bare pointer while this window keeps ownership. Selecting, clearing or closing
    // destroys the template, so the pointer has to be set again here at the start of each run.
    m_work.pTemplate = pTemplate.get();
    m_work.rcRect = rcRect;
    m_work.bOnlyTemplateFields = choices().onlyTemplateFields;
    // Log entries are stamped by the run's clock, in local time.
    m_work.now = [this]
    {
        // The cast to time_t drops any fraction of a second: 1000.9 is stamped as 1000.
        CDateTimeValue value;
        value.SetTime(time_t(now()));
        return value;
    };
}

void NSBatchAnonymize::onButtonAnonymize()
{
    PrepareWork();
    if (choices().createDICOMDIR)
        anonymizeStudies();
    else
        anonymizeFiles();
    saveLogData();
}

void NSBatchAnonymize::anonymizeFiles()
{
    run(
        [this](BatchFile& file)
        {
            return m_work.anonymizeFile(CStringA(file.source.c_str()), CStringA(file.output.c_str()),
                                        unsigned(file.index));
        });
}

std::vector<CStringA> NSBatchAnonymize::scanForFolders() const
{
    const BatchOptions now = options();
    NSWaitMessage wait;
    wait.setMessageString(QStringLiteral("Scanning directories"));
    // Declared after the message and so destroyed before it. Both live until the return value has
    // been computed, which keeps the message up for the whole scan.
    ModalWaitSession session(wait);
    return BatchAnonymizing::scanForFolders(Local(now.folder), now.includeSubdirectories);
}

void NSBatchAnonymize::anonymizeStudies()
{
    const std::vector<CStringA> folders = scanForFolders();
    if (folders.empty())
    {
        NSUtilities::showInformationMessage(QStringLiteral("Nothing to do."));
        return;
    }
    // Timing starts after the folder scan but before prepareStudies, so the summary's duration
    // includes the preparation and the time the attention message stays open.
    const double start = now();
    const unsigned long total = m_work.prepareStudies(folders);
    if (total == 0)
    {
        NSUtilities::showInformationMessage(QStringLiteral("Nothing to do."));
        return;
    }
    NSAnonymizingAttention::showIfNeeded();
    beginProgress(total);
    BatchAnonymizing::StudyRun run;
    run.isCanceled = [this] { return isCanceled(); };
    run.progress = [this](unsigned long n, unsigned long all) { stepProgress(n, all); };
    run.outputFor = [this](const CStringA& source)
    {
        // An empty string tells the study run that there is no output path for this source; it is
        // returned when mayWrite refuses the path.
        const std::string output = outputPathFor(source.GetString());
        return mayWrite(output) ? CStringA(output.c_str()) : CStringA();
    };
    run.done = [this](const CStringA& source) { appendToLog(source.GetString()); };
    const BatchAnonymizing::StudyResult result = m_work.anonymizeStudies(run);
    endProgress();
    // Taken over before the cancel test, so a cancelled run also updates the name and ID.
    m_strPatientName = result.patientName;
    m_strPatientID = result.patientID;
    // The study mode's summary has its own wording; a cancelled run shows none.
    if (!result.canceled)
        showSummary(result.done, now() - start,
                    QStringLiteral("%zu files were mofified in %d min and %d sec"));
}

void NSBatchAnonymize::saveLogData()
{
    // Without the log box the entries are dropped here and do not stay in memory after the run.
    if (!choices().createLog || m_work.logData.empty())
    {
        m_work.logData.clear();
        return;
    }
    if (!m_work.saveLogData(Local(options().folder)))
        NSUtilities::showWarningMessage(QStringLiteral("Log file could not be created."));
}
