// The batch window that changes the headers of a folder's DICOM files with an insert, a modify and a
// delete template, beside each source ("_mod.dcm") or in its place. The three template paths are kept
// in the user defaults between openings.
#pragma once

#include "BatchFrame.h"
#include "TemplateModification.h"

#include <array>

class CDicomFile;

class NSBatchModifyDICOMFiles : public BatchFrame
{
  public:
    enum SlotIndex
    {
        kInsert = 0,
        kModify = 1,
        kDelete = 2
    };

    explicit NSBatchModifyDICOMFiles(NSString nibName = QStringLiteral("NSBatchModifyDICOMFiles"));

    void onButtonModify();
    void onButtonClose();
    void onCheckInsertEnable() { updateSlotControls(kInsert); }
    void onCheckModifyEnable() { updateSlotControls(kModify); }
    void onCheckDeleteEnable() { updateSlotControls(kDelete); }
    void onButtonSelectInsertTemplate() { selectTemplate(kInsert); }
    void onButtonSelectModifyTemplate() { selectTemplate(kModify); }
    void onButtonSelectDeleteTemplate() { selectTemplate(kDelete); }
    void onButtonClearInsertTemplate() { clearTemplate(kInsert); }
    void onButtonClearModifyTemplate() { clearTemplate(kModify); }
    void onButtonClearDeleteTemplate() { clearTemplate(kDelete); }
    void onButtonEditTemplate();
    void onButtonCreateNewTemplate();

    bool imagesMustBeReplaced();
    bool modifyFile_Number(CDicomFile* file, unsigned long ordinal);

    // The slot's template read from the path, as after a choice in the panel: false (with the warning
    // "The template file could not be read.") leaves the slot empty.
    bool loadTemplate(SlotIndex slot, const NSString& path);
    void clearTemplate(SlotIndex slot);
    const NSString& templatePath(SlotIndex slot) const { return m_paths[slot]; }
    // The slot's enable box and its second box (insert: overwrite existing; modify: add missing).
    void setSlotOptions(SlotIndex slot, bool enabled, bool also);
    // The saved paths under "Batch Modify Templates" read into the slots (done when the window loads);
    // saving writes the three path fields back (done by Close).
    void loadSavedTemplates();
    void saveTemplatePaths() const;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    TemplateModification::Slot& slot(SlotIndex index);
    void readSlotOptions();
    void updateSlotControls(SlotIndex index);
    void selectTemplate(SlotIndex index);

    TemplateModification m_work;
    std::array<NSString, 3> m_paths;
};
