// The data dictionary: VR and name of every known element, from the built-in table and an optional text file.
#pragma once

#include "CStringA.h"

#include <atomic>
#include <memory>
#include <mutex>

class CDicomDictionary
{
  public:
    // One entry: 142 bytes, fields in this order.
    struct CDictionaryData
    {
        unsigned short m_nGroup;
        unsigned short m_nElement;
        char m_szDescription[128]; // NUL-terminated, at most 127 characters
        char m_szVR1[3];           // the element's VR
        char m_szVR2[3];           // an alternative VR, or empty
        char m_szVR3[3];           // a second alternative, or empty
        char m_cPad;
    };

    CDicomDictionary();
    CDicomDictionary(const CDicomDictionary&) = delete;
    CDicomDictionary& operator=(const CDicomDictionary&) = delete;
    virtual ~CDicomDictionary();

    // Rebuilds the lookup from the built-in table and, when path is given, the text file (whose lines add
    // or replace entries). False when the file cannot be opened; the built-in entries are there all the
    // same. The new lookup replaces the old one at once, so lookups on other threads see either.
    bool InitializeDictionary(const char* path);

    // VR 1 / the description of the element, or the empty text when the dictionary has no entry for it.
    // Repeating groups (even 5000-501E, 6000-601E, 7F00-7F1E) without an entry of their own find the
    // entries of their base group.
    // Private Creator elements (gggg,0010-00FF) of private groups are LO without an entry of their own.
    CStringA GetVR(unsigned short group, unsigned short element) const;
    // The same VR into a caller's buffer, asked for every element read; false when there is none.
    bool GetVR(unsigned short group, unsigned short element, char (&vr)[3]) const;
    // The entry is "US or SS": the data set's Pixel Representation decides which one an implicit-VR
    // value is.
    bool IsUnsignedOrSigned(unsigned short group, unsigned short element) const;
    CStringA GetDescription(unsigned short group, unsigned short element) const;
    // Whether GetDescription has a text for the element, without copying it.
    bool HasDescription(unsigned short group, unsigned short element) const;

    // Adds an entry when the dictionary has none for the element; an existing entry is left unchanged.
    void SetRecord(unsigned short group, unsigned short element, CStringA vr, CStringA description);

    // The built-in table, in table order; entries from a text file or SetRecord are not listed here.
    unsigned long GetDictionaryDataCount() const { return m_nDictionaryDataCount; }
    const CDictionaryData* GetDictionaryData(unsigned long i) const;

    // The group whose dictionary entries a group uses: the base of a repeating group, else the group.
    static unsigned short GetBaseGroup(unsigned short group);

  private:
    struct Lookup;
    using LookupPtr = std::shared_ptr<const Lookup>;

    // The entry for the element (repeating groups mapped) in the lookup, or null.
    static const CDictionaryData* Find(const Lookup& lookup, unsigned short group, unsigned short element);

    // Lookups are immutable: writers build a new one aside and publish it under a new generation number.
    // Each thread keeps a reference to the lookup it last used with its generation, so a reader pays
    // one atomic load while the dictionary does not change and takes the pointer mutex only after a
    // change. The pointer stays valid until the thread's next call of Current.
    const Lookup* Current() const;
    void Publish(LookupPtr lookup);

    LookupPtr m_lookup;                             // the current lookup, written by Publish
    mutable std::mutex m_lookupMutex;               // guards m_lookup, the pointer only
    std::atomic<unsigned long long> m_generation{}; // of m_lookup; unique in the process, 0 before the first
    std::mutex m_writeMutex;                        // one writer at a time (InitializeDictionary, SetRecord)
    unsigned long m_nDictionaryDataCount;
    const CDictionaryData* m_pDictionaryData;
};

static_assert(sizeof(CDicomDictionary::CDictionaryData) == 142, "dictionary entries are 142 bytes");

extern CDicomDictionary g_clDicomDictionary;
