/*
 * Keeps three template slots in step with their window controls and applies them to each file of a
 * batch run. A slot's template lives in m_work, while its path lives in m_paths and in a text
 * field, so loadTemplate and clearTemplate change all three. Saved paths are read when the window
 * loads and written back by the Close button. The check boxes are copied into m_work just before a
 * run, and the per-file step then works from m_work without looking at the controls.
 */
#include "NSBatchModifyDICOMFiles.h"

#include "CDicomFile.h"
#include "HeaderTemplate.h"
#include "NSUserDefaults.h"
#include "NSUtilities.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>

namespace
{
// The value under this key is an array of three path strings in SlotIndex order;
// loadSavedTemplates ignores an array of any other length.
const NSString kDefaultsKey = QStringLiteral("Batch Modify Templates");

// The controls of one slot, by outlet name; the delete slot has no second box.
struct SlotControls
{
    const char* enable;
    const char* also;
    const char* select;
    const char* path;
    const char* clear;
};
// Indexed by SlotIndex, so the rows must stay in the order insert, modify, delete. Code that uses
// the second box has to test for the null name first.
constexpr SlotControls kControls[3] = {
    {"checkInsertEnable", "checkModifyTagIfExists", "buttonSelectInsertTemplate", "textFieldInsertTemplate",
     "buttonClearInsertTemplate"},
    {"checkModifyEnable", "checkInsertTagIfNotExists", "buttonSelectModifyTemplate",
     "textFieldModifyTemplate", "buttonClearModifyTemplate"},
    {"checkDeleteEnable", nullptr, "buttonSelectDeleteTemplate", "textFieldDeleteTemplate",
     "buttonClearDeleteTemplate"},
};

BatchWindowSpec Spec()
{
    return BatchWindowSpec::withTexts("Modifying", "mofified", QStringLiteral("Batch Modify DICOM Headers"),
                                      QStringLiteral("batch_convert_dicom_headres"),
                                      QStringLiteral("buttonModify"), QStringLiteral("_mod.dcm"));
}
} // namespace

NSBatchModifyDICOMFiles::NSBatchModifyDICOMFiles(NSString nibName) : BatchFrame(std::move(nibName), Spec()) {}

TemplateModification::Slot& NSBatchModifyDICOMFiles::slot(SlotIndex index)
{
    return index == kInsert ? m_work.insert : index == kModify ? m_work.modify : m_work.remove;
}

void NSBatchModifyDICOMFiles::windowDidLoad()
{
    BatchFrame::windowDidLoad();
    // This has to come before the loop, which switches each clear button and second box on or off
    // by whether a template was read into the slot.
    loadSavedTemplates();
    for (SlotIndex index : {kInsert, kModify, kDelete})
    {
        const SlotControls& c = kControls[index];
        const bool filled = slot(index).templ != nullptr;
        if (auto* clear = outlet<QPushButton>(c.clear)) clear->setEnabled(filled);
        if (c.also)
            if (auto* also = outlet<QCheckBox>(c.also)) also->setEnabled(filled);
        if (auto* box = outlet<QCheckBox>(c.enable))
            QObject::connect(box, &QCheckBox::toggled, this, [this, index] { updateSlotControls(index); });
    }
    connectButton("buttonModify", &NSBatchModifyDICOMFiles::onButtonModify);
    connectButton("buttonSelectInsertTemplate", &NSBatchModifyDICOMFiles::onButtonSelectInsertTemplate);
    connectButton("buttonSelectModifyTemplate", &NSBatchModifyDICOMFiles::onButtonSelectModifyTemplate);
    connectButton("buttonSelectDeleteTemplate", &NSBatchModifyDICOMFiles::onButtonSelectDeleteTemplate);
    connectButton("buttonClearInsertTemplate", &NSBatchModifyDICOMFiles::onButtonClearInsertTemplate);
    connectButton("buttonClearModifyTemplate", &NSBatchModifyDICOMFiles::onButtonClearModifyTemplate);
    connectButton("buttonClearDeleteTemplate", &NSBatchModifyDICOMFiles::onButtonClearDeleteTemplate);
    connectButton("buttonEditTemplate", &NSBatchModifyDICOMFiles::onButtonEditTemplate);
    connectButton("buttonCreateNewTemplate", &NSBatchModifyDICOMFiles::onButtonCreateNewTemplate);
    // Close saves the template paths first; the close box does not.
    if (auto* close = outlet<QPushButton>("buttonClose")) close->disconnect();
    // The disconnect above drops the connections already made on the button's signals, so a click
    // runs this handler, which saves and then closes.
    connectButton("buttonClose", &NSBatchModifyDICOMFiles::onButtonClose);
}

// Only the templates are released here; m_paths and the text fields keep their contents.
void NSBatchModifyDICOMFiles::windowWillClose()
{
    for (SlotIndex index : {kInsert, kModify, kDelete})
        slot(index).templ.reset();
    BatchFrame::windowWillClose();
}

// All slots are emptied first, so they stay empty when nothing is saved or the array does not hold
// three entries. A path that cannot be read is passed over without a warning, and the remaining
// slots still load.
void NSBatchModifyDICOMFiles::loadSavedTemplates()
{
    for (SlotIndex index : {kInsert, kModify, kDelete})
    {
        slot(index).templ.reset();
        m_paths[index].clear();
    }
    const std::optional<QJsonArray> saved = NSUserDefaults::standardUserDefaults().arrayForKey(kDefaultsKey);
    if (!saved || saved->size() != 3) return;
    for (SlotIndex index : {kInsert, kModify, kDelete})
    {
        const NSString path = saved->at(index).toString();
        std::unique_ptr<CDicomFile> read = HeaderTemplate::read(path);
        if (!read) continue;
        slot(index).templ = std::move(read);
        m_paths[index] = path;
        if (auto* field = outlet<QLineEdit>(kControls[index].path)) field->setText(path);
    }
}

// The text in the field wins over m_paths, which serves only when the window has no such field. A
// slot without a template still adds its entry, so the array has the three entries that
// loadSavedTemplates asks for.
void NSBatchModifyDICOMFiles::saveTemplatePaths() const
{
    QJsonArray paths;
    for (SlotIndex index : {kInsert, kModify, kDelete})
    {
        const auto* field = outlet<QLineEdit>(kControls[index].path);
        paths.append(field ? field->text() : m_paths[index]);
    }
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    defaults.setObject_forKey(paths, kDefaultsKey);
    defaults.synchronize();
}

void NSBatchModifyDICOMFiles::onButtonClose()
{
    saveTemplatePaths();
    close();
}

// Goes by the enable box alone, not by whether the slot holds a template. Without that box the
// other controls are left as they are.
void NSBatchModifyDICOMFiles::updateSlotControls(SlotIndex index)
{
    const SlotControls& c = kControls[index];
    const auto* box = outlet<QCheckBox>(c.enable);
    if (!box) return;
    const bool on = box->isChecked();
    for (const char* name : {c.also, c.select, c.clear})
        if (name)
            if (auto* control = outlet<QWidget>(name)) control->setEnabled(on);
    if (auto* field = outlet<QWidget>(c.path)) field->setEnabled(on);
}

bool NSBatchModifyDICOMFiles::loadTemplate(SlotIndex index, const NSString& path)
{
    // The result goes straight into the slot, so the previous template is gone even when the read
    // fails. clearTemplate then brings the path, the field and the buttons into line with the
    // empty slot; the enable box is not touched.
    slot(index).templ = HeaderTemplate::read(path);
    if (!slot(index).templ)
    {
        NSUtilities::showWarningMessage(QStringLiteral("The template file could not be read."));
        clearTemplate(index);
        return false;
    }
    m_paths[index] = path;
    const SlotControls& c = kControls[index];
    if (auto* field = outlet<QLineEdit>(c.path)) field->setText(path);
    if (auto* clear = outlet<QPushButton>(c.clear)) clear->setEnabled(true);
    if (c.also)
        if (auto* also = outlet<QCheckBox>(c.also)) also->setEnabled(true);
    return true;
}

void NSBatchModifyDICOMFiles::clearTemplate(SlotIndex index)
{
    slot(index).templ.reset();
    m_paths[index].clear();
    const SlotControls& c = kControls[index];
    if (auto* field = outlet<QLineEdit>(c.path)) field->setText(QString());
    if (auto* clear = outlet<QPushButton>(c.clear)) clear->setEnabled(false);
    if (c.also)
        if (auto* also = outlet<QCheckBox>(c.also)) also->setEnabled(false);
}

void NSBatchModifyDICOMFiles::selectTemplate(SlotIndex index)
{
    const NSString path = HeaderTemplate::choosePath();
    // An empty path means nothing was chosen, and the slot keeps its present template.
    if (!path.isEmpty()) loadTemplate(index, path);
}

// Writes the slot and the boxes together. If only the slot were set, the next readSlotOptions
// would overwrite it with the old state of the boxes. Once the window has loaded, a change of the
// enable box also runs updateSlotControls through its toggled signal.
void NSBatchModifyDICOMFiles::setSlotOptions(SlotIndex index, bool enabled, bool also)
{
    slot(index).enabled = enabled;
    slot(index).also = also;
    const SlotControls& c = kControls[index];
    if (auto* box = outlet<QCheckBox>(c.enable)) box->setChecked(enabled);
    if (c.also)
        if (auto* box = outlet<QCheckBox>(c.also)) box->setChecked(also);
}

// A box that exists decides the option; where there is none, the value last stored by
// setSlotOptions stays. That is why the class also works without its window loaded.
void NSBatchModifyDICOMFiles::readSlotOptions()
{
    for (SlotIndex index : {kInsert, kModify, kDelete})
    {
        const SlotControls& c = kControls[index];
        if (const auto* box = outlet<QCheckBox>(c.enable)) slot(index).enabled = box->isChecked();
        if (c.also)
            if (const auto* box = outlet<QCheckBox>(c.also)) slot(index).also = box->isChecked();
    }
}

bool NSBatchModifyDICOMFiles::imagesMustBeReplaced()
{
    readSlotOptions();
    return m_work.imagesMustBeReplaced();
}

// Reads the boxes again on each call, unlike the step in onButtonModify, which relies on one
// reading made before the run.
bool NSBatchModifyDICOMFiles::modifyFile_Number(CDicomFile* file, unsigned long ordinal)
{
    readSlotOptions();
    return m_work.modifyFile(file, ordinal);
}

void NSBatchModifyDICOMFiles::onButtonModify()
{
    // This call also copies the check boxes into m_work. The step below depends on that, since it
    // calls modifyPath without reading the options itself. The answer is taken once, so the whole
    // run uses the same value.
    const bool rebuild = imagesMustBeReplaced();
    run(
        [this, rebuild](BatchFile& file)
        {
            // The ordinal is the file's place in the scan: a file skipped before it keeps its number used.
            return m_work.modifyPath(file.source, file.output, (unsigned long)file.index, rebuild,
                                     &BatchFrame::writeDicomFile) == TemplateModification::Outcome::Written;
        });
}

void NSBatchModifyDICOMFiles::onButtonEditTemplate()
{
    HeaderTemplate::runTemplateCommand(window(), QStringLiteral("onMenuUtilitiesDICOMTemplatesEditTemplate:"),
                                       false);
}

void NSBatchModifyDICOMFiles::onButtonCreateNewTemplate()
{
    HeaderTemplate::runTemplateCommand(window(), QStringLiteral("onMenuUtilitiesDICOMTemplatesCreateNew:"),
                                       true);
}
