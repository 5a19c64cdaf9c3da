// The facade's utilities beside the network itself: decoding received DIMSE bytes, replaying an
// association dump, the service report, in-place conversion of files and folders, and DICOMDIR
// creation for a folder.
#pragma once

#include "CDBService.h"
#include "CStringA.h"
#include "MCNetData.h"
#include "MCNetFieldArray.h"

#include <cstdint>
#include <vector>

// Kinds of request, as the provider numbers them.
enum : unsigned int
{
    kServiceNone = 0,
    kServiceAAbort = 1,
    kServiceARelease = 2,
    kServiceCEcho = 3,
    kServiceCFind = 4,
    kServiceCMove = 5,
    kServiceCStore = 6,
    kServiceCGet = 7,
    kServiceCCancel = 8,
    kServiceNAction = 9,
    kServiceNCreate = 10,
    kServiceNDelete = 11,
    kServiceNSet = 12,
    kServiceNGet = 13,
    kServiceNEventReport = 14
};

// The kind and service name of a Command Field (the response bit is ignored); kind 0 and an
// unchanged name for a field that is not listed.
unsigned int DNL_ServiceKindOfCommand(unsigned short commandField, CStringA& name);

// Decodes one DIMSE message (or a release or abort PDU) from upper-layer bytes. data is replaced
// by a new object holding the joined data set fragments. True when a whole message was decoded;
// partial is set while it is incomplete. consumed is the number of bytes the message took.
bool DNL_GetReceivedData(const unsigned char* bytes, unsigned long size, unsigned int& kind, CStringA& name,
                         unsigned int& consumed, MCNetFieldArray& command, MCNetData*& data,
                         unsigned char& contextID, unsigned short& commandField, bool& partial);

// Replays the dump of a received association: each C-STORE data set is filed into the study
// database and also written as a new file in the temporary folder.
void DNL_DumpFileAnalyzer(CStringA& path);

// The SERVICE rows of the given role (empty: any) that meet the condition (empty: all); a
// condition outside the report's grammar gives no rows.
void DNL_GetServiceReport(CStringA role, CStringA condition, std::vector<CDBService>& records);
void DNL_DeleteServiceReport(int64_t key);

// In-place rewrites: Explicit VR Little Endian, or the compression kind (0 nothing, 1 JPEG
// lossless, 2 JPEG baseline, 3 JPEG 2000 lossless, 4 JPEG 2000, other Explicit VR Little Endian).
void DNL_UncompressFiles(std::vector<CStringA>& paths);
void DNL_UncompressFolder(CStringA folder);
void DNL_CompressFilesToJpeg(std::vector<CStringA>& paths, int kind);
void DNL_CompressFolderToJpeg(CStringA folder, int kind);

// Writes a DICOMDIR for the files of the folder: 1 written, 0 not, -2 no patient in the folder.
int DNL_CreateDICOMDIR(CStringA folder, bool upperLevel, bool recursive);
