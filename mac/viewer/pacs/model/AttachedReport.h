// The encapsulated PDF object that attaches a report to a study, found by a query or stored in the
// local database: the study's patient and study elements, the PDF's bytes, a new series.
#pragma once

#include "MCNetFieldArray.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CDicomFile;
class CDicomHeader;

// Reads the whole PDF: null on success, else the message that tells why not ("The file could not be
// opened", "The file does not contain data", "Memory allocation error", "The file could not be read").
// A file of 4 GiB or more does not fit the object's 32-bit value length and counts as unreadable.
const char* ReadReportPDF(const std::string& path, std::vector<uint8_t>& bytes);

// Null when the answer holds no Study Instance UID. The series number is the caller's (the number of
// series the study is known to have, plus one).
std::unique_ptr<CDicomFile> MakeAttachedReport(const MCNetFieldArray& answer, std::span<const uint8_t> pdf,
                                               int seriesNumber);
// The same from a stored file of the study: its character set, patient and study elements (those it
// has). Null when it has none of them.
std::unique_ptr<CDicomFile> MakeAttachedReport(CDicomHeader& source, std::span<const uint8_t> pdf,
                                               int seriesNumber);
