// The tag search window: lists the DICOM files under a folder in which one chosen element has a given
// value (wildcards for text elements, a value made with the element's editor for the others).
#pragma once

#include "NSNotification.h"
#include "SearchWindow.h"

#include <memory>

class CDicomTag;

class NSSearchForTags : public SearchWindow, public NSTextFieldDelegate
{
  public:
    explicit NSSearchForTags(NSString nibName = QStringLiteral("NSSearchForTags"));
    ~NSSearchForTags() override;

    // Edits of the group or element field: the value controls follow whether both are filled in, and
    // the value is emptied.
    void controlTextDidChange(const NSNotification& notification) override;
    void onButtonFromList();
    void onButtonValue();
    void onButtonClear();
    SearchResults scanFolder() override;

    // The value made with the editor, the search value for elements that are not text; null when none.
    const CDicomTag* valueTag() const { return pDicomTag.get(); }

  protected:
    void windowDidLoad() override;

  private:
    // Both numbers, when both texts read as hexadecimal numbers.
    bool ChosenElement(unsigned short& group, unsigned short& element) const;
    void EnableValueControls();
    void EnableClear();

    // A value made for one element says nothing about another, so it goes with the element or a Clear.
    std::unique_ptr<CDicomTag> pDicomTag;
};
