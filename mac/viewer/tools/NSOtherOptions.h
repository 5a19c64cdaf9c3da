// The modal window of the remaining options: how a dropped series loads, the external data
// dictionary, how series are formed from ultrasound and mammography files and from DICOMDIR image
// sizes, annotations on US and OT images, and shape centres. Each box takes effect at once; OK stores
// them and rebuilds the dictionary, Cancel (or the close box) puts back what the window opened with.
#pragma once

#include "CStringA.h"
#include "MacTypes.h"
#include "NSWindowController.h"

#include <array>

class NSOtherOptions : public NSWindowController
{
  public:
    explicit NSOtherOptions(NSString nibName = QStringLiteral("NSOtherOptions"));

    NSModalResponse runModal();

    void checkOpenBehavior();
    void checkExternalDictionary();
    void checkUseImageSizesInDICOMDIR();
    void checkCreateOneSeriesPerUSFile();
    void checkCreateOneSeriesPerMGFile();
    void checkShowUSAnnotations();
    void checkShowOTAnnotations();
    void checkDrawShapeCenter();
    void buttonSelectDictionary();
    void buttonHelp();
    void buttonOK();
    void buttonCancel();

    // Asks for a dictionary file in "Kelmo Data/Dictionaries"; its path, or empty after Cancel.
    static NSString chooseDictionaryFile();

    long long closeCode = 0;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    void Toggle(int which);
    void ShowOptions();

    // The options as the window found them, for Cancel.
    std::array<bool, 8> m_flagsCopy{};
    CStringA m_dictionaryCopy;
};
