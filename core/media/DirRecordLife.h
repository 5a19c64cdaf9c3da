// The copies and the end of the patient and study records, written once for both.
#pragma once

#include "CDicomDirContent.h"

#include <cassert>

// The life of a patient or study record, whose copies go through its CopyFrom and ClearMemory: made for a
// record data set, copied under a new parent or under the same one, assigned (keeping its own parent),
// and destroyed with its children.
#define QM_DIR_RECORD_LIFE(Record, Parent)                                                                   \
    Record::Record(Parent* lpParent, CDicomHeader* header) : m_pParent(lpParent)                             \
    {                                                                                                        \
        assert(lpParent);                                                                                    \
        m_pHeader = header;                                                                                  \
    }                                                                                                        \
    Record::Record(Parent* lpParent, const Record& source) : m_pParent(lpParent)                             \
    {                                                                                                        \
        assert(lpParent);                                                                                    \
        CopyFrom(source);                                                                                    \
    }                                                                                                        \
    Record::Record(const Record& source) : m_pParent(source.m_pParent)                                       \
    {                                                                                                        \
        CopyFrom(source);                                                                                    \
    }                                                                                                        \
    Record& Record::operator=(const Record& source)                                                          \
    {                                                                                                        \
        if (this == &source) return *this;                                                                   \
        ClearMemory();                                                                                       \
        CopyFrom(source);                                                                                    \
        return *this;                                                                                        \
    }                                                                                                        \
    Record::~Record()                                                                                        \
    {                                                                                                        \
        ClearMemory();                                                                                       \
    }
