// The retrieve jobs the PACS page queues for a study answer: the identifier that names the study and
// the presentation contexts of a C-MOVE or a C-GET.
#pragma once

#include "DicomNetSettings.h"
#include "MCNetFieldArray.h"
#include "MCNetJob.h"
#include "MCPresentationContext.h"

#include <memory>
#include <vector>

// Of the answer, in tag order and where present: Query/Retrieve Level, Patient's Name, Patient ID and
// Study Instance UID.
MCNetFieldArray RetrieveIdentifier(const MCNetFieldArray& answer);
// C-MOVE: the Study Root MOVE context alone. C-GET: the C-GET context of the root (id 1) and storage
// contexts with the SCP role (MCGetSCU::GetContexts), the given SOP classes first.
std::vector<MCPresentationContext> RetrieveContexts(bool get, bool patientRoot = false,
                                                    const std::vector<CStringA>& sopClasses = {});
// A job for the node: kind C-MOVE or C-GET, the identifier and the contexts (for a C-GET, the root of
// the answer's level and the SOP Classes in Study it lists first).
std::unique_ptr<MCNetJob> MakeRetrieveJob(const _SERVERLIST& node, const MCNetFieldArray& answer, bool get);
