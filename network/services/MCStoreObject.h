// One stored object made ready for a C-STORE sub-operation: read from its file, converted to the
// transfer syntax the peer accepted for it, and its data set serialized without file meta
// information.
#pragma once

#include "CStringA.h"

#include <memory>
#include <vector>

class CDicomFile;

class MCStoreObject
{
  public:
    enum class Result
    {
        Ready,
        Unreadable,    // the file cannot be read as DICOM
        NoSyntax,      // the accepted syntax cannot carry this object (or is one we cannot write)
        TooDeep,       // more bits stored than the accepted JPEG process holds
        NotConverted,  // the pixel data could not be coded in the accepted syntax
        NoInstanceUID, // nothing to name the object by
        NotSerialized,
        EmptyDataSet // nothing to store
    };

    MCStoreObject();
    ~MCStoreObject();
    MCStoreObject(const MCStoreObject&) = delete;
    MCStoreObject& operator=(const MCStoreObject&) = delete;

    Result Read(const CStringA& path);
    // Takes an object already read (one the application handed over); fallbackUID names it when
    // it has no SOP Instance UID of its own.
    Result Adopt(std::unique_ptr<CDicomFile> file, const CStringA& fallbackUID);
    // The syntax the file is stored in (after Read).
    CStringA GetOwnSyntax() const { return m_strOwnSyntax; }
    // Converts (unless the file already has the syntax) and serializes the data set. jpegQuality
    // is used for JPEG Baseline. With newIdentityWhenLossy, a lossy coding of the pixels makes a
    // new object: a new SOP Instance UID, and the compression declared with its ratio and method.
    Result Prepare(const CStringA& syntax, int jpegQuality, bool newIdentityWhenLossy = false);

    const std::vector<unsigned char>& GetDataSet() const { return m_vDataSet; }
    // The UID the object goes out under: its own, or the new one a lossy coding gave it.
    CStringA GetSOPInstanceUID() const { return m_strSOPInstanceUID; }

    // Whether the object can be written in this syntax at all.
    static bool IsWritableSyntax(const CStringA& syntax);
    static bool IsLossySyntax(const CStringA& syntax);
    // How well a syntax keeps an object stored in ownSyntax, lower is better: 0 its own coding,
    // 1 another lossless coding we can write, 2 explicit big endian (retired), 3 a lossy coding,
    // 4 one we cannot write.
    static int SyntaxCost(const CStringA& syntax, const CStringA& ownSyntax);
    // What a result other than Ready means, for the transcript (a depth refusal names the
    // syntax of the last Prepare).
    const char* Describe(Result result) const;

  private:
    std::unique_ptr<CDicomFile> m_pFile;
    CStringA m_strOwnSyntax;
    CStringA m_strSOPInstanceUID;
    std::vector<unsigned char> m_vDataSet;
    // The accepted syntax of the last Prepare.
    CStringA m_strTarget;
};
