#include "UIDChanging.h"

#include "CDicom.h"
#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "FolderCopying.h"
#include "ModalWaitSession.h"
#include "NSChangeUIDs.h"
#include "NSUtilities.h"
#include "NSWaitMessage.h"
#include "SeriesScopes.h"

#include <memory>
#include <optional>
#include <string>

namespace
{
std::string NewUID(const CStringA& root)
{
    char uid[128] = {};
    GenerateDICOMUniqueIdentifier(uid, root);
    return uid;
}

struct NewIdentity
{
    std::string sopBase, series, study;

    static NewIdentity Make()
    {
        return {NewUID(CDicom::m_strSOPInstanceUIDRoot), NewUID(CDicom::m_strSeriesUIDRoot),
                NewUID(CDicom::m_strStudyUIDRoot)};
    }
};

// The position of the file among the series' distinct files; none when it is not one of them.
std::optional<unsigned long> FileIndex(CDicomSeries& series, const CDicomFile* file)
{
    for (unsigned long i = 0; i < series.GetDicomFileCount(); ++i)
        if (series.GetDicomFile(i) == file) return i;
    return std::nullopt;
}
} // namespace

bool UIDChanging::changeUIDs(const std::vector<CDicomSeries*>& open, CDicomSeries* active, EditScope scope,
                             bool afterChoice)
{
    if (!active || scope == EditScope::All) return false;
    std::optional<unsigned long> fileIndex;
    if (scope == EditScope::File)
    {
        const long frame = active->GetActiveFrame();
        CDicomFile* file = frame >= 0 ? active->GetDicomFileFromFrame((unsigned long)frame) : nullptr;
        if (!file || !(fileIndex = FileIndex(*active, file))) return false;
    }
    std::vector<CDicomSeries*> group;
    if (scope == EditScope::Study || scope == EditScope::Patient)
        group = SeriesOfScope(open, active,
                              scope == EditScope::Study ? SeriesScope::Study : SeriesScope::Patient);

    // Every UID made here advances the core's counter, also when the user cancels below.
    NewIdentity made;
    std::string study;
    FolderCopying::StudyUIDMap studies;
    if ((scope == EditScope::File || scope == EditScope::Series) && !afterChoice) made = NewIdentity::Make();
    if (scope == EditScope::Study) study = NewUID(CDicom::m_strStudyUIDRoot);
    if (scope == EditScope::Patient) FolderCopying::MapNewStudyUIDs(group, studies);

    NSChangeUIDs choice;
    if (choice.runModal() != 1) return false;
    const bool sop = choice.changeSOPInstanceUID(), series = choice.changeSeriesInstanceUID(),
               studyToo = choice.changeStudyInstanceUID();
    if (!sop && !series && !studyToo)
    {
        NSUtilities::showInformationMessage(QStringLiteral("Nothing to do!"));
        return false;
    }
    if (afterChoice) made = NewIdentity::Make();

    std::unique_ptr<NSWaitMessage> wait;
    std::unique_ptr<ModalWaitSession> session;
    if (scope != EditScope::File && !afterChoice)
    {
        wait = std::make_unique<NSWaitMessage>();
        wait->setMessageString(QStringLiteral("Changing UIDs"));
        session = std::make_unique<ModalWaitSession>(*wait);
    }
    switch (scope)
    {
    case EditScope::File:
        active->ChangeUIDs(*fileIndex, made.sopBase.data(), made.series.data(), made.study.data(), sop,
                           series, studyToo);
        break;
    case EditScope::Series:
        active->ChangeUIDs(made.sopBase.data(), made.series.data(), made.study.data(), sop, series, studyToo);
        break;
    case EditScope::Study:
    case EditScope::Patient:
        for (CDicomSeries* member : group)
        {
            CDicomFile* first = member->GetDicomFile(0);
            if (!first) continue;
            std::string base = NewUID(CDicom::m_strSOPInstanceUIDRoot);
            std::string seriesUID = NewUID(CDicom::m_strSeriesUIDRoot);
            std::string studyUID =
                scope == EditScope::Study ? study : studies[first->GetStudyInstanceUID().GetString()];
            member->ChangeUIDs(base.data(), seriesUID.data(), studyUID.data(), sop, series, studyToo);
        }
        break;
    case EditScope::All:
        break;
    }
    return true;
}
