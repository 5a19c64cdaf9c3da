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
// C-MOVE: the Study Root MOVE context alone. C-GET: one context per storage SOP class, ids 1, 3, 5, …,
// with JPEG baseline first for ultrasound multi-frame and volume classes and JPEG lossless last for
// multi-frame secondary capture.
std::vector<MCPresentationContext> RetrieveContexts(bool get);
// A job for the node: kind C-MOVE or C-GET, the identifier and the contexts.
std::unique_ptr<MCNetJob> MakeRetrieveJob(const _SERVERLIST& node, const MCNetFieldArray& answer, bool get);
