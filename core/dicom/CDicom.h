// The UID generator of the core, with its process-wide roots and counter.
#pragma once

#include "CStringA.h"
#include "PlatformShims.h"

#include <atomic>
#include <cstdint>

class CDicom
{
  public:
    CDicom();
    virtual ~CDicom();

    // Writes a new UID (at most kMaxGeneratedUIDLength characters) into uid,
    // which holds at least 64 bytes. An empty root means m_strSOPInstanceUIDRoot.
    static void GenerateUniqueIdentifier(char* uid, CStringA root);
    static void AddUIDComponent(char* uid, const char* component);
    static void StripTrailing(char* text, char c);
    static unsigned int ForcePositive(int value);
    // A stable identifier of this machine (from its machine id where the system has one).
    static uint32_t GetHostID();

    // True when root is usable as a UID root: dotted decimal, no empty
    // component, no component with a leading zero, at most kMaxUIDRootLength.
    static bool IsValidUIDRoot(const char* root);
    // Stores root into target when it is valid; otherwise keeps target and answers false.
    static bool SetUIDRoot(CStringA& target, const char* root);

    // Callers append ".n" suffixes to generated UIDs and must stay within 64.
    static constexpr int kMaxGeneratedUIDLength = 56;
    // Leaves room for the host, process and counter components.
    static constexpr int kMaxUIDRootLength = 30;

    static CStringA m_strSOPInstanceUIDRoot;
    static CStringA m_strSeriesUIDRoot;
    static CStringA m_strStudyUIDRoot;
    static CStringA m_strTransactionUIDRoot;
    static std::atomic<uint64_t> m_nCurrentUID;
    static HANDLE m_hDicomMutex;
};

void GenerateDICOMUniqueIdentifier(char* out, CStringA root);

extern CDicom dcm;
