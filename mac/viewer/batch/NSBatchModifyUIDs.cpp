/*
 * Applies the UID changes chosen with five check boxes to the files of a folder. plan() is handed
 * to the batch frame as the spec's arrange hook; it puts the file list in study order and fills
 * m_uids by path. The per-file step looks its file up in that map, so plan() has to run before the
 * first step. The map is emptied when the run returns.
 */
#include "NSBatchModifyUIDs.h"

#include <QAbstractButton>

namespace
{
// The same order is used by the action table in windowDidLoad and by the flag arrays in choice()
// and setChoice(); a change in one needs the same change in the others.
constexpr const char* kBoxes[5] = {"checkChangeStudyInstanceUID", "checkChangeSeriesInstanceUID",
                                   "checkChangeSOPInstanceUID", "checkCopySOPInstanceUID1",
                                   "checkCopySOPInstanceUID2"};
} // namespace

NSBatchModifyUIDs::NSBatchModifyUIDs(NSString nibName)
    : BatchFrame(std::move(nibName),
                 [this]
                 {
                     BatchWindowSpec spec = BatchWindowSpec::withTexts(
                         "Modifying", "mofified", QStringLiteral("Batch Modify UIDs"),
                         QStringLiteral("batch_modify_uids"), QStringLiteral("buttonModify"),
                         QStringLiteral("_mod.dcm"));
                     // The hook captures this while the base class is still being constructed, and
                     // plan() writes m_uids, which is constructed after the base. It must not be
                     // called before the constructor has finished.
                     spec.arrange = [this](std::vector<std::string>& files) { plan(files); };
                     return spec;
                 }())
{
}

void NSBatchModifyUIDs::windowDidLoad()
{
    BatchFrame::windowDidLoad();
    connectButton("buttonModify", &NSBatchModifyUIDs::onButtonModify);
    void (NSBatchModifyUIDs::*actions[5])() = {
        &NSBatchModifyUIDs::onCheckChangeStudyInstanceUID, &NSBatchModifyUIDs::onCheckChangeSeriesInstanceUID,
        &NSBatchModifyUIDs::onCheckChangeSOPInstanceUID, &NSBatchModifyUIDs::onCheckCopySOPInstanceUID1,
        &NSBatchModifyUIDs::onCheckCopySOPInstanceUID2};
    for (int i = 0; i < 5; ++i)
        if (auto* box = outlet<QAbstractButton>(kBoxes[i]))
            QObject::connect(box, &QAbstractButton::clicked, this,
                             [this, action = actions[i]] { (this->*action)(); });
}

// Starts from m_choice, so a flag whose box is not there keeps its stored value.
BatchModifyWork::UIDChoice NSBatchModifyUIDs::choice() const
{
    BatchModifyWork::UIDChoice c = m_choice;
    bool* boxes[5] = {&c.changeStudy, &c.changeSeries, &c.changeInstance, &c.copyToMedia, &c.copyToDataSet};
    for (int i = 0; i < 5; ++i)
        if (const auto* box = outlet<QAbstractButton>(kBoxes[i])) *boxes[i] = box->isChecked();
    return c;
}

void NSBatchModifyUIDs::setChoice(const BatchModifyWork::UIDChoice& choice)
{
    m_choice = choice;
    const bool values[5] = {choice.changeStudy, choice.changeSeries, choice.changeInstance,
                            choice.copyToMedia, choice.copyToDataSet};
    for (int i = 0; i < 5; ++i)
        if (auto* box = outlet<QAbstractButton>(kBoxes[i])) box->setChecked(values[i]);
}

void NSBatchModifyUIDs::enableModifyButton()
{
    const BatchModifyWork::UIDChoice c = choice();
    const bool any = c.changeStudy || c.changeSeries || c.changeInstance || c.copyToMedia || c.copyToDataSet;
    if (auto* button = outlet<QAbstractButton>("buttonModify"))
        button->setEnabled(any && !options().folder.isEmpty());
}

void NSBatchModifyUIDs::onCheckCopySOPInstanceUID1()
{
    auto* one = outlet<QAbstractButton>("checkCopySOPInstanceUID1");
    auto* two = outlet<QAbstractButton>("checkCopySOPInstanceUID2");
    // Unticking from code does not emit clicked, so the other box's handler does not run in turn.
    // Unticking this box leaves the other one as it is.
    if (one && two && one->isChecked()) two->setChecked(false);
    enableModifyButton();
}

void NSBatchModifyUIDs::onCheckCopySOPInstanceUID2()
{
    auto* one = outlet<QAbstractButton>("checkCopySOPInstanceUID1");
    auto* two = outlet<QAbstractButton>("checkCopySOPInstanceUID2");
    if (one && two && two->isChecked()) one->setChecked(false);
    enableModifyButton();
}

void NSBatchModifyUIDs::plan(std::vector<std::string>& files)
{
    std::vector<CStringA> paths;
    paths.reserve(files.size());
    for (const std::string& f : files)
        paths.push_back(f.c_str());
    // One remapper a run: every run gives new UIDs. Files the tree does not take are not touched.
    UIDRemapper remapper;
    const auto planned = remapper.planFiles(paths);
    // The step finds its entry by source path, so the path strings put into the list below must
    // match the keys of this map.
    m_uids = UIDRemapper::byPath(planned);
    // The list is rebuilt from the plan, so the run follows the planned order instead of the order
    // of the scan.
    files.clear();
    for (const auto& p : planned)
        files.push_back(p.path.GetString());
}

void NSBatchModifyUIDs::onButtonModify()
{
    // The boxes are read once and the step keeps a copy, so a tick changed later has no effect on
    // the files still to come.
    const BatchModifyWork::UIDChoice c = choice();
    run(
        [this, c](BatchFile& file)
        {
            const auto uids = m_uids.find(file.source);
            // A file without an entry in the map returns false, and modifyUIDs is not called for
            // it.
            return uids != m_uids.end() &&
                   BatchModifyWork::modifyUIDs(file.source.c_str(), file.output.c_str(), uids->second, c);
        });
    m_uids.clear();
}
