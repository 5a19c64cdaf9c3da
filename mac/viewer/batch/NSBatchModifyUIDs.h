// The batch window that gives the image files of a folder new Study, Series and SOP Instance UIDs,
// grouped as the files belong together (one per study, one per series, "<base>.<k>" within a series in
// Instance Number order), or copies the SOP Instance UID between the data set and the meta group; each
// file beside its source ("_mod.dcm") or in its place.
#pragma once

#include "BatchFrame.h"
#include "BatchModifyWork.h"
#include "UIDRemapper.h"

#include <string>
#include <unordered_map>

class NSBatchModifyUIDs : public BatchFrame
{
  public:
    explicit NSBatchModifyUIDs(NSString nibName = QStringLiteral("NSBatchModifyUIDs"));

    void onButtonModify();
    // The five check boxes (the stored choice while the window is not loaded).
    BatchModifyWork::UIDChoice choice() const;
    void setChoice(const BatchModifyWork::UIDChoice& choice);

    // The action button follows the boxes and the folder: on when a box is ticked and a folder chosen.
    void enableModifyButton();
    void onCheckChangeStudyInstanceUID() { enableModifyButton(); }
    void onCheckChangeSeriesInstanceUID() { enableModifyButton(); }
    void onCheckChangeSOPInstanceUID() { enableModifyButton(); }
    // The two copies go opposite ways: ticking one unticks the other.
    void onCheckCopySOPInstanceUID1();
    void onCheckCopySOPInstanceUID2();

  protected:
    void windowDidLoad() override;

  private:
    // Orders the scanned files by study tree and makes the run's new UIDs.
    void plan(std::vector<std::string>& files);

    BatchModifyWork::UIDChoice m_choice;
    std::unordered_map<std::string, UIDRemapper::Identity> m_uids;
};
