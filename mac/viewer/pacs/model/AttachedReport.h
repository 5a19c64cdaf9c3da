// The encapsulated PDF object that attaches a report to a study found by a query: the study answer's
// patient and study elements, the PDF's bytes, a new series.
#pragma once

#include "MCNetFieldArray.h"

#include <cstdint>
#include <memory>
#include <span>

class CDicomFile;

// Null when the answer holds no Study Instance UID. The series number is the caller's (the number of
// series the study is known to have, plus one).
std::unique_ptr<CDicomFile> MakeAttachedReport(const MCNetFieldArray& answer, std::span<const uint8_t> pdf,
                                               int seriesNumber);
