// Write side of CDicomHeader: files, memory files and byte counts all come from one emitter,
// so a serialised data set is byte for byte the file and CalculateFileSize is exact.
#include "ByteWriter.h"
#include "CDicomHeader.h"
#include "CDicomTag.h"
#include "CDicomTag7FE0.h"
#include "DeferredValue.h"
#include "Utility.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <type_traits>
#include <vector>

namespace
{
constexpr unsigned int kUndefined = 0xFFFFFFFF;

bool IsTag(const CDicomTag* e, unsigned short group, unsigned short element)
{
    return e && e->GetGroup() == group && e->GetElement() == element;
}
// An item tag is an item only where items stand: in a sequence (or encapsulated data). At the top
// level, or among an item's elements, the reader took it as a plain element, and so it is written.
bool IsItemOfContainer(const CDicomTag* e)
{
    return e->IsItem() && e->GetParentTag() && !e->GetParentTag()->IsItem();
}
} // namespace

// ---------------------------------------------------------------- small pieces

bool CDicomHeader::EmitU16(Sink& sink, unsigned short value)
{
    ByteWriter w(IsBigEndian() ? ByteOrder::Big : ByteOrder::Little);
    w.WriteU16(value);
    return sink.Put(w.Bytes().data(), w.Size());
}

bool CDicomHeader::EmitU32(Sink& sink, unsigned int value)
{
    ByteWriter w(IsBigEndian() ? ByteOrder::Big : ByteOrder::Little);
    w.WriteU32(value);
    return sink.Put(w.Bytes().data(), w.Size());
}

bool CDicomHeader::EmitTagNumbers(Sink& sink, unsigned short group, unsigned short element)
{
    return EmitU16(sink, group) && EmitU16(sink, element);
}

bool CDicomHeader::IsEncapsulatedPixelData(CDicomTag* e) const
{
    return IsTag(e, 0x7FE0, 0x0010) && e->GetSQTagCount() > 0;
}

bool CDicomHeader::IsNativePixelData(CDicomTag* e) const
{
    // Frames without fragment items are native pixel data, whatever the transfer syntax claims.
    if (!IsTag(e, 0x7FE0, 0x0010) || e->GetParentTag() || e->GetSQTagCount()) return false;
    auto* pixels = dynamic_cast<CDicomTag7FE0*>(e);
    return pixels && pixels->GetFrameCount() > 0;
}

unsigned int CDicomHeader::ByteOrderUnit(const CDicomTag* e) const
{
    if (!e) return 0;
    const CStringA vr = e->GetVR();
    if (IsTag(e, 0x7FE0, 0x0010) && !e->GetParentTag() && m_nBitsAllocated > 0)
    {
        // Samples wider than a word are swapped whole (32-bit dose values, 64-bit floats), as
        // pydicom writes and reads them; OB and UN never; 8-bit samples in OW go as words.
        if (vr == "OB" || vr == "UN") return 0;
        if (m_nBitsAllocated > 8 && m_nBitsAllocated % 8 == 0) return (unsigned int)m_nBitsAllocated / 8;
    }
    return CDicomVR::GetByteOrderUnit(vr);
}

bool CDicomHeader::IsWrittenAsSequence(CDicomTag* e)
{
    const CStringA vr = e->GetVR();
    const bool undefined = e->IsUndefinedLength();
    return vr == "SQ" || (undefined && !m_bExplicitVRFile) ||
           (undefined && (vr == "UN" || vr == "OB" || vr.IsEmpty()));
}

CStringA CDicomHeader::WrittenVR(CDicomTag* e)
{
    CStringA vr = e->GetVR();
    if (vr.IsEmpty()) vr = e->GetPossibleVR();
    // A VR must have the form of one on the wire; anything else goes out as unknown bytes. A
    // well-formed code we do not know is kept: it is written with the 4-byte length readers expect.
    if (!CDicomVR::IsVRCode(vr)) vr = "UN";
    // A short-form VR cannot state a length above 65535: such a value is written as UN.
    if (!CDicomTag::IsTagWithLongSizeData(vr) && e->GetDataSize() > 0xFFFF) vr = "UN";
    return vr;
}

// Bytes of the children of a sequence or item as the emitter writes them.
uint64_t CDicomHeader::ContentSize(CDicomTag* container)
{
    Sink counter;
    counter.owner = this;
    const CStringA vr = container->GetVR();
    // Counted exactly as EmitItem (an item's elements) or EmitSequence (a sequence's items) writes
    // them: an undefined-length sequence inside an item goes out with its VR and delimiter.
    const bool item = container->IsItem();
    for (CDicomTag* child : container->GetSQSubTag())
    {
        if (!child) continue;
        if (item || (!child->IsItem() && !child->IsUndefinedLength()))
            EmitTagItem(counter, child);
        else
            EmitItem(counter, child, vr == "OB");
    }
    return counter.count;
}

// ---------------------------------------------------------------- elements

bool CDicomHeader::EmitValue(Sink& sink, CDicomTag* e)
{
    const uint64_t length = e->IsUndefinedLength() ? 0 : e->GetDataSize();
    if (length == 0) return true;
    if (sink.Counting()) return sink.Put(nullptr, length);
    const unsigned int unit = IsBigEndian() ? ByteOrderUnit(e) : 0;
    if (const DeferredValue* deferred = e->GetDeferredValue())
    {
        // Copied through from the file it is in, a block at a time; never held whole, never cut short.
        if (sink.file && m_pWrittenDeferred) m_pWrittenDeferred->emplace_back(e, sink.count);
        std::vector<unsigned char> swapped;
        CStringA problem;
        const bool copied = deferred->CopyTo(
            [&](const uint8_t* data, size_t n)
            {
                if (!unit || n % unit) return sink.Put(data, n);
                swapped.assign(data, data + n);
                SwapEndianUnits(swapped.data(), n, unit);
                return sink.Put(swapped.data(), n);
            },
            problem);
        if (!copied && m_strWriteProblem.IsEmpty()) m_strWriteProblem = problem;
        return copied;
    }
    // A length without bytes behind it would corrupt everything after it.
    if (!e->GetData()) return false;
    if (!unit) return sink.Put(e->GetData(), length);
    std::vector<unsigned char> copy;
    try
    {
        copy.assign(e->GetData(), e->GetData() + length);
    }
    catch (...)
    {
        return false;
    }
    SwapEndianUnits(copy.data(), length, unit);
    return sink.Put(copy.data(), length);
}

bool CDicomHeader::EmitPlain(Sink& sink, CDicomTag* e)
{
    if (!EmitTagNumbers(sink, e->GetGroup(), e->GetElement())) return false;
    auto* pixels = IsNativePixelData(e) ? dynamic_cast<CDicomTag7FE0*>(e) : nullptr;
    const uint64_t frames = pixels ? pixels->GetValueSize() : 0;
    const uint64_t length = pixels ? frames + (frames & 1) : (e->IsUndefinedLength() ? 0 : e->GetDataSize());
    if (length >= kUndefined) return false;
    if (m_bExplicitVRFile)
    {
        const CStringA vr = WrittenVR(e);
        if (!sink.Put(vr.GetString(), 2)) return false;
        if (CDicomTag::IsTagWithLongSizeData(vr))
        {
            if (!EmitU16(sink, 0) || !EmitU32(sink, (unsigned int)length)) return false;
        }
        else if (!EmitU16(sink, (unsigned short)length))
            return false;
    }
    else if (!EmitU32(sink, (unsigned int)length))
        return false;
    if (!pixels) return EmitValue(sink, e);
    if (sink.Counting()) return sink.Put(nullptr, length);
    // Native pixel data: the frames in order, padded to even length. Little-endian frames go out as
    // they are held; a frame without bytes is written as zeros.
    const unsigned int unit = IsBigEndian() ? ByteOrderUnit(e) : 0;
    if (!unit)
    {
        static const unsigned char zeros[4096] = {};
        uint64_t written = 0;
        for (unsigned long f = 0; f < pixels->GetFrameCount() && written < length; ++f)
        {
            const uint64_t size = std::min<uint64_t>(pixels->GetFrameSize(f), length - written);
            if (pixels->GetFrame(f) && size)
            {
                if (!sink.Put(pixels->GetFrame(f), size)) return false;
            }
            else
                for (uint64_t left = size; left;)
                {
                    const uint64_t n = std::min<uint64_t>(left, sizeof zeros);
                    if (!sink.Put(zeros, n)) return false;
                    left -= n;
                }
            written += size;
        }
        const std::vector<unsigned char>& trailing = pixels->GetTrailingBytes();
        const uint64_t tail = std::min<uint64_t>(trailing.size(), length - written);
        if (tail && !sink.Put(trailing.data(), tail)) return false;
        written += tail;
        for (uint64_t left = length - written; left;)
        {
            const uint64_t n = std::min<uint64_t>(left, sizeof zeros);
            if (!sink.Put(zeros, n)) return false;
            left -= n;
        }
        return true;
    }
    std::vector<unsigned char> block;
    try
    {
        block.resize(size_t(length), 0);
    }
    catch (...)
    {
        return false;
    }
    uint64_t at = 0;
    for (unsigned long f = 0; f < pixels->GetFrameCount(); ++f)
    {
        if (pixels->GetFrame(f) && pixels->GetFrameSize(f))
            std::memcpy(block.data() + at, pixels->GetFrame(f), pixels->GetFrameSize(f));
        at += pixels->GetFrameSize(f);
    }
    const std::vector<unsigned char>& trailing = pixels->GetTrailingBytes();
    if (!trailing.empty() && at < length)
        std::memcpy(block.data() + at, trailing.data(),
                    size_t(std::min<uint64_t>(trailing.size(), length - at)));
    SwapEndianUnits(block.data(), length, unit);
    return sink.Put(block.data(), length);
}

// One item (or a child of undefined length): its tag, its length, then its elements or raw bytes.
bool CDicomHeader::EmitItem(Sink& sink, CDicomTag* item, bool rawValue)
{
    const bool undefined = item->IsUndefinedLength();
    uint64_t length = 0;
    if (!undefined)
    {
        length = rawValue ? item->GetDataSize() : ContentSize(item);
        if (length >= kUndefined) return false;
        // Keep the model in step with what goes out.
        if (!rawValue && item->IsItem()) item->SetLongSize((unsigned int)length);
    }
    if (!EmitTagNumbers(sink, item->GetGroup(), item->GetElement()) ||
        !EmitU32(sink, undefined ? kUndefined : (unsigned int)length))
        return false;
    if (rawValue)
    {
        if (!EmitValue(sink, item)) return false;
    }
    else
        for (CDicomTag* child : item->GetSQSubTag())
            if (child && !EmitTagItem(sink, child)) return false;
    return !undefined || (EmitTagNumbers(sink, 0xFFFE, 0xE00D) && EmitU32(sink, 0));
}

bool CDicomHeader::EmitSequence(Sink& sink, CDicomTag* e)
{
    if (e->GetVR().IsEmpty() && e->IsUndefinedLength()) e->SetVR("SQ");
    const CStringA vr = e->GetVR();
    // Items of an undefined-length UN value are implicit VR, as the reader takes them.
    const bool wasExplicit = m_bExplicitVRFile;
    const bool headerExplicit = m_bExplicitVRFile;
    if (vr == "UN") m_bExplicitVRFile = false;
    const bool undefined = e->IsUndefinedLength();
    uint64_t length = 0;
    if (!undefined)
    {
        length = ContentSize(e);
        if (length >= kUndefined)
        {
            m_bExplicitVRFile = wasExplicit;
            return false;
        }
        e->SetShortSize(0);
        e->SetLongSize((unsigned int)length);
    }
    bool ok = EmitTagNumbers(sink, e->GetGroup(), e->GetElement());
    if (ok && headerExplicit)
    {
        const CStringA written = vr.GetLength() == 2 ? vr : CStringA("SQ");
        ok = sink.Put(written.GetString(), 2) && EmitU16(sink, 0);
    }
    ok = ok && EmitU32(sink, undefined ? kUndefined : (unsigned int)length);
    for (CDicomTag* child : e->GetSQSubTag())
    {
        if (!ok) break;
        if (!child) continue;
        if (!child->IsItem() && !child->IsUndefinedLength())
            ok = EmitTagItem(sink, child);
        else
            ok = EmitItem(sink, child, vr == "OB");
    }
    m_bExplicitVRFile = wasExplicit;
    return ok && (!undefined || (EmitTagNumbers(sink, 0xFFFE, 0xE0DD) && EmitU32(sink, 0)));
}

bool CDicomHeader::EmitImageSequence(Sink& sink, CDicomTag* e)
{
    if (!IsTag(e, 0x7FE0, 0x0010)) return false;
    // Encapsulated pixel data is always OB of undefined length, whatever VR it was read with.
    if (!EmitTagNumbers(sink, 0x7FE0, 0x0010)) return false;
    if (m_bExplicitVRFile && !(sink.Put("OB", 2) && EmitU16(sink, 0))) return false;
    if (!EmitU32(sink, kUndefined)) return false;
    for (CDicomTag* fragment : e->GetSQSubTag())
    {
        if (!fragment) continue;
        const uint64_t length = fragment->IsUndefinedLength() ? 0 : fragment->GetDataSize();
        if (!EmitTagNumbers(sink, 0xFFFE, 0xE000) || !EmitU32(sink, (unsigned int)length) ||
            !(length == 0 || sink.Counting() ? sink.Put(nullptr, length)
                                             : fragment->GetData() && sink.Put(fragment->GetData(), length)))
            return false;
    }
    return EmitTagNumbers(sink, 0xFFFE, 0xE0DD) && EmitU32(sink, 0);
}

bool CDicomHeader::EmitTagItem(Sink& sink, CDicomTag* e)
{
    if (!e) return true;
    if (IsEncapsulatedPixelData(e)) return EmitImageSequence(sink, e);
    if (IsItemOfContainer(e)) return EmitItem(sink, e, e->GetVR() == "OB");
    if (IsWrittenAsSequence(e)) return EmitSequence(sink, e);
    return EmitPlain(sink, e);
}

// The meta group of a Part 10 file always goes out explicit VR little endian, with its group
// length; without a preamble there is no meta group to recognise, and group 0002 is written in the
// data set's own encoding, as the reader takes it back.
bool CDicomHeader::EmitMeta(Sink& sink)
{
    const bool wasExplicit = m_bExplicitVRFile, wasLittle = m_bLittleEndian;
    if (GetHasPreable())
    {
        m_bExplicitVRFile = true;
        m_bLittleEndian = true;
    }
    bool ok = true;
    for (CDicomTag* e : *this)
        if (ok && e && e->GetGroup() == 0x0002) ok = EmitTagItem(sink, e);
    m_bExplicitVRFile = wasExplicit;
    m_bLittleEndian = wasLittle;
    return ok;
}

bool CDicomHeader::EmitDataSet(Sink& sink, bool part10)
{
    if (!part10)
    {
        for (CDicomTag* e : *this)
            if (!EmitTagItem(sink, e)) return false;
    }
    else
    {
        if (GetHasPreable() && !(sink.Put(m_szPreamble, 128) && sink.Put("DICM", 4))) return false;
        // A Part 10 reader expects the meta group right after "DICM": groups 0000 and 0001 (old
        // command data) follow it with the data set. Without a preamble the list order stands.
        auto wanted = [this](CDicomTag* e) { return e && (e->GetElement() != 0x0000 || HasGroupLength()); };
        if (!GetHasPreable())
            for (CDicomTag* e : *this)
                if (wanted(e) && e->GetGroup() < 0x0002 && !EmitTagItem(sink, e)) return false;
        if (!EmitMeta(sink)) return false;
        for (CDicomTag* e : *this)
            if (wanted(e) && e->GetGroup() != 0x0002 && (GetHasPreable() || e->GetGroup() > 0x0002) &&
                !EmitTagItem(sink, e))
                return false;
    }
    if (m_pTrailingData && m_nTrailingDataSize)
    {
        if (sink.Counting()) return sink.Put(nullptr, m_nTrailingDataSize);
        return sink.Put(m_pTrailingData, m_nTrailingDataSize);
    }
    return true;
}

// ---------------------------------------------------------------- preparation

void CDicomHeader::PrepareWrite()
{
    // A deflated data set is written plainly, so it is labelled as what it then is.
    if (GetTransferSyntax().Trim().Compare("1.2.840.10008.1.2.1.99") == 0)
        StoreTransferSyntax("1.2.840.10008.1.2.1");
    UpdateTransferSyntax();
    // Group lengths are derived data: a repeated one (from a file that repeated it) would be
    // updated or dropped one copy per write, so only the first is kept.
    for (size_t i = 1; i < size();)
    {
        CDicomTag* e = (*this)[i];
        CDicomTag* before = (*this)[i - 1];
        if (e && before && e->GetElement() == 0x0000 && e->GetGroup() == before->GetGroup() &&
            before->GetElement() == 0x0000)
        {
            delete e;
            erase(begin() + (std::ptrdiff_t)i);
        }
        else
            ++i;
    }
    // Elements get the VR they are written with (a missing, unknown or too short one replaced),
    // so sizes and group lengths agree with the bytes that go out: all of them in explicit VR,
    // the meta group alone (always explicit) otherwise.
    std::vector<CDicomTag*> stack;
    for (CDicomTag* e : *this)
        if (e && (m_bExplicitVRFile || (e->GetGroup() == 0x0002 && GetHasPreable()))) stack.push_back(e);
    while (!stack.empty())
    {
        CDicomTag* e = stack.back();
        stack.pop_back();
        if (!e || IsItemOfContainer(e)) continue;
        if (e->GetVR().IsEmpty() && (e->IsUndefinedLength() || e->GetSQTagCount()))
            e->SetVR("SQ");
        else if (!IsWrittenAsSequence(e) && !IsEncapsulatedPixelData(e) && WrittenVR(e) != e->GetVR())
            e->SetVR(WrittenVR(e));
        for (CDicomTag* child : e->GetSQSubTag())
            stack.push_back(child);
    }
    NormaliseLengths(*this, m_bExplicitVRFile);
    // After "DICM" the reader takes what follows for a data set only when its first element may
    // open one. A file whose first written element may not (no meta group, and a command element
    // sorted first) starts with the meta group length instead, which always may.
    if (GetHasPreable() && !GetTag(0x0002, 0x0000))
    {
        CDicomTag* first = nullptr;
        for (CDicomTag* e : *this)
            if (e && (e->GetGroup() == 0x0002 || (!first && (e->GetElement() || HasGroupLength()))))
            {
                first = e;
                if (e->GetGroup() == 0x0002) break;
            }
        auto swapped = [](unsigned short v) { return (unsigned short)((v >> 8) | (v << 8)); };
        if (first && !MayOpenDataSet(first->GetGroup(), first->GetElement()) &&
            !MayOpenDataSet(swapped(first->GetGroup()), swapped(first->GetElement())))
        {
            CDicomTag length;
            length.Create(0x0002, 0x0000);
            if (auto* value = static_cast<unsigned char*>(std::calloc(1, 4))) length.SetData(4, 0, value);
            length.ValidateTag(nullptr);
            AddTag(&length);
            UpdateGroupLengthField(0x0002);
        }
    }
}

void CDicomHeader::PrepareFileWrite()
{
    // Whatever else of the meta group stays as read, it names the implementation that wrote the file.
    StampImplementation();
    // Offsets read from a file are stale as soon as anything before a record changes size (another
    // VR mode, an edited value): they are measured again for every file written.
    if (GetTag(0x0004, 0x1220))
        ValidateDICOMDIROffsets();
    else
        PrepareWrite();
}

// ---------------------------------------------------------------- files

bool CDicomHeader::WriteFile(CStringA path)
{
    // Written straight into a temporary file that replaces the old one only when complete.
    std::vector<std::pair<CDicomTag*, uint64_t>> written;
    m_pWrittenDeferred = &written;
    const bool ok = WriteFileReplacing(path, [this](FILE* file) { return WriteFile(file); });
    m_pWrittenDeferred = nullptr;
    // Values left in a file are now in this one too, which may be the file they were in: they are taken
    // from here from now on, so that the next write still finds them.
    struct stat st
    {
    };
    if (!ok || written.empty() || stat(path, &st) != 0) return ok;
    const auto source = DeferredValueSource::Of(path, st);
    for (auto [element, offset] : written)
        if (const DeferredValue* old = element->GetDeferredValue())
            if (offset + old->Length() <= source->fileSize)
            {
                auto* moved = new DeferredValue(source, offset, old->Length(), element->GetGroup(),
                                                element->GetElement());
                element->DeferValue(moved);
            }
    return ok;
}

bool CDicomHeader::WriteFile(FILE* file)
{
    if (!file) return false;
    m_strWriteProblem.Empty();
    PrepareFileWrite();
    Sink sink;
    sink.file = file;
    sink.owner = this;
    // Buffered bytes that cannot be written fail the write here, not silently at fclose.
    if (!EmitDataSet(sink, true) || std::fflush(file) != 0) return false;
    m_bFirstSave = false;
    return true;
}

// The stream and memory-file entry points below each run one emitter on a sink over their target.
template <class Stream, class... Params, class... Args>
bool CDicomHeader::EmitTo(Stream* stream, bool (CDicomHeader::*emit)(Sink&, Params...), Args... args)
{
    if (!stream) return false;
    Sink sink;
    sink.owner = this;
    if constexpr (std::is_same_v<Stream, FILE>)
        sink.file = stream;
    else
        sink.mem = stream;
    return (this->*emit)(sink, args...);
}

bool CDicomHeader::EmitPreamble(Sink& sink)
{
    return !GetHasPreable() || (sink.Put(m_szPreamble, 128) && sink.Put("DICM", 4));
}

bool CDicomHeader::EmitTags(Sink& sink)
{
    for (CDicomTag* e : *this)
        if (e && e->GetGroup() > 0x0002 && (e->GetElement() || HasGroupLength()) && !EmitTagItem(sink, e))
            return false;
    return true;
}

bool CDicomHeader::EmitVR(Sink& sink, CDicomTag* element)
{
    return element && sink.Put(WrittenVR(element).GetString(), 2);
}

bool CDicomHeader::EmitVRAndSizes(Sink& sink, CDicomTag* element)
{
    if (!element) return false;
    const unsigned int length = element->GetDataSize();
    if (!m_bExplicitVRFile) return EmitU32(sink, length);
    const CStringA vr = WrittenVR(element);
    if (!sink.Put(vr.GetString(), 2)) return false;
    if (CDicomTag::IsTagWithLongSizeData(vr)) return EmitU16(sink, 0) && EmitU32(sink, length);
    return EmitU16(sink, (unsigned short)length);
}

bool CDicomHeader::EmitDelimiter(Sink& sink, unsigned short element)
{
    // An item start's length follows from its content; the two delimiters carry a zero one.
    return EmitTagNumbers(sink, 0xFFFE, element) && (element == 0xE000 || EmitU32(sink, 0));
}

// Every step comes twice, on a stream (Write...) and on a memory file (Serialize...); one emitter serves
// both.
#define QM_AFTER_TARGET(...) __VA_OPT__(, ) __VA_ARGS__
#define QM_STEP_TWINS(Name, Params, ...)                                                                     \
    bool CDicomHeader::Write##Name(FILE* file QM_AFTER_TARGET Params)                                        \
    {                                                                                                        \
        return __VA_ARGS__;                                                                                  \
    }                                                                                                        \
    bool CDicomHeader::Serialize##Name(_MEMFILE* file QM_AFTER_TARGET Params)                                \
    {                                                                                                        \
        return __VA_ARGS__;                                                                                  \
    }
// clang-format off
QM_STEP_TWINS(TagItem, (CDicomTag* element), EmitTo(file, &CDicomHeader::EmitTagItem, element))
QM_STEP_TWINS(Preable, (), EmitTo(file, &CDicomHeader::EmitPreamble))
QM_STEP_TWINS(Part10Tags, (), EmitTo(file, &CDicomHeader::EmitMeta))
QM_STEP_TWINS(Tags, (), EmitTo(file, &CDicomHeader::EmitTags))
QM_STEP_TWINS(VR, (CDicomTag* element), EmitTo(file, &CDicomHeader::EmitVR, element))
QM_STEP_TWINS(Short, (unsigned short value), EmitTo(file, &CDicomHeader::EmitU16, value))
QM_STEP_TWINS(Long, (unsigned int value), EmitTo(file, &CDicomHeader::EmitU32, value))
QM_STEP_TWINS(VRAndSizes, (CDicomTag* element), EmitTo(file, &CDicomHeader::EmitVRAndSizes, element))
QM_STEP_TWINS(TagData, (CDicomTag* element), element && EmitTo(file, &CDicomHeader::EmitValue, element))
QM_STEP_TWINS(Sequence, (CDicomTag* element), element && EmitTo(file, &CDicomHeader::EmitSequence, element))
QM_STEP_TWINS(ImageSequence, (CDicomTag* element),
              element && EmitTo(file, &CDicomHeader::EmitImageSequence, element))
QM_STEP_TWINS(SequenceDelimiter, (), EmitTo(file, &CDicomHeader::EmitDelimiter, (unsigned short)0xE0DD))
QM_STEP_TWINS(SequenceItemDelimiter, (), EmitTo(file, &CDicomHeader::EmitDelimiter, (unsigned short)0xE00D))
QM_STEP_TWINS(SequenceItemStart, (), EmitTo(file, &CDicomHeader::EmitDelimiter, (unsigned short)0xE000))
// clang-format on
#undef QM_STEP_TWINS
#undef QM_AFTER_TARGET

// ---------------------------------------------------------------- sizes

unsigned long CDicomHeader::CalculateFileSize()
{
    PrepareFileWrite();
    Sink counter;
    counter.owner = this;
    EmitDataSet(counter, true);
    return (unsigned long)counter.count;
}

unsigned long CDicomHeader::CalculatePart10TagsSize()
{
    Sink counter;
    counter.owner = this;
    EmitMeta(counter);
    return (unsigned long)counter.count;
}

unsigned long CDicomHeader::CalculateTagItemSize(CDicomTag* element)
{
    Sink counter;
    counter.owner = this;
    EmitTagItem(counter, element);
    return (unsigned long)counter.count;
}

unsigned long CDicomHeader::CalculateSequenceSize(CDicomTag* element)
{
    if (!element) return 0;
    Sink counter;
    counter.owner = this;
    EmitSequence(counter, element);
    return (unsigned long)counter.count;
}

unsigned long CDicomHeader::CalculateImageSequenceSize(CDicomTag* element)
{
    Sink counter;
    counter.owner = this;
    if (!element || !EmitImageSequence(counter, element)) return 0;
    return (unsigned long)counter.count;
}

unsigned long CDicomHeader::CalculateVRAndSizesSize(CDicomTag* element)
{
    if (!m_bExplicitVRFile) return 4;
    return element && CDicomTag::IsTagWithLongSizeData(WrittenVR(element)) ? 8 : 4;
}

unsigned long CDicomHeader::CalculateTagDataSize(CDicomTag* element)
{
    return element && !element->IsUndefinedLength() ? element->GetDataSize() : 0;
}

void CDicomHeader::CalculateSQSize(CDicomTag* element)
{
    if (!element) return;
    for (CDicomTag* e = element; e; e = e->GetParentTag())
    {
        const bool container = e->GetSQTagCount() || e->IsItem() || e->GetVR() == "SQ";
        if (container && !e->IsUndefinedLength())
        {
            const uint64_t sum = e->GetVR() == "OB" && e->IsItem() ? e->GetDataSize() : ContentSize(e);
            if (sum < kUndefined)
            {
                e->SetShortSize(0);
                e->SetLongSize((unsigned int)sum);
            }
        }
        // Group lengths inside the container's items follow their siblings.
        if (e->IsItem())
            for (CDicomTag* child : e->GetSQSubTag())
                if (child && child->GetElement() == 0x0000)
                {
                    uint64_t group = 0;
                    for (CDicomTag* other : e->GetSQSubTag())
                        if (other && other != child && other->GetGroup() == child->GetGroup())
                            group += CalculateTagItemSize(other);
                    const auto value = (uint32_t)group;
                    auto* bytes = static_cast<unsigned char*>(std::malloc(4));
                    if (bytes)
                    {
                        std::memcpy(bytes, &value, 4);
                        child->SetData(4, 0, bytes);
                    }
                }
        if (!e->GetParentTag())
        {
            UpdateGroupLengthField(e->GetGroup());
            return;
        }
    }
}

// ---------------------------------------------------------------- memory

CDicomHeader::_MEMFILE* CDicomHeader::MemOpen(unsigned char*& buffer, unsigned long capacity)
{
    auto* file = new (std::nothrow) _MEMFILE;
    if (!file) return nullptr;
    file->buffer = &buffer;
    file->capacity = buffer ? capacity : 0;
    file->position = 0;
    return file;
}

unsigned long CDicomHeader::MemWrite(const void* data, unsigned long size, unsigned long count,
                                     _MEMFILE* file)
{
    if (!file || !file->buffer) return 0;
    unsigned long n = 0;
    if (__builtin_mul_overflow(size, count, &n)) return 0;
    if (n == 0) return 0;
    if (file->position + n > file->capacity)
    {
        void* grown = std::realloc(*file->buffer, size_t(file->position + n));
        if (!grown)
        {
            std::free(*file->buffer);
            *file->buffer = nullptr;
            file->capacity = file->position = 0;
            return 0;
        }
        *file->buffer = static_cast<unsigned char*>(grown);
        file->capacity = file->position + n;
    }
    std::memcpy(*file->buffer + file->position, data, n);
    file->position += n;
    return n;
}

void CDicomHeader::MemClose(_MEMFILE*& file)
{
    delete file;
    file = nullptr;
}

bool CDicomHeader::SerializeFile(unsigned char*& buffer, unsigned long& capacity)
{
    m_strWriteProblem.Empty();
    _MEMFILE* mem = MemOpen(buffer, capacity);
    if (!mem) return false;
    PrepareFileWrite();
    Sink sink;
    sink.mem = mem;
    sink.owner = this;
    const bool ok = EmitDataSet(sink, true);
    MemClose(mem);
    if (ok) m_bFirstSave = false;
    return ok;
}

bool CDicomHeader::SerializeFileForNetTransfer(unsigned char*& buffer, unsigned long& capacity)
{
    m_strWriteProblem.Empty();
    _MEMFILE* mem = MemOpen(buffer, capacity);
    if (!mem) return false;
    Sink sink;
    sink.mem = mem;
    sink.owner = this;
    const bool ok = EmitDataSet(sink, false);
    MemClose(mem);
    return ok;
}

// ---------------------------------------------------------------- normalisation

void CDicomHeader::NormaliseLengths(std::vector<CDicomTag*>& list, bool towardsExplicit)
{
    for (CDicomTag* e : list)
    {
        if (!e) continue;
        const CStringA vr = e->GetVR();
        if (!CDicomTag::IsTagWithLongSizeData(vr) && !e->IsItem() && e->GetGroup() != 0xFFFE)
        {
            const unsigned int longSize = e->GetLongSize();
            if (towardsExplicit || (e->GetGroup() == 0x0002 && GetHasPreable()))
            {
                // Short-form VRs hold their length in the 16-bit field when it fits.
                if (longSize != 0 && longSize != kUndefined && longSize <= 0xFFFF && e->GetShortSize() == 0)
                {
                    e->SetShortSize((unsigned short)longSize);
                    e->SetLongSize(0);
                }
            }
            else if (longSize == 0)
            {
                e->SetLongSize(e->GetShortSize());
                e->SetShortSize(0);
            }
        }
        NormaliseLengths(e->GetSQSubTag(), towardsExplicit);
    }
    if (&list != static_cast<std::vector<CDicomTag*>*>(this)) return;
    // Defined sequence and item lengths and group lengths follow the new encoding.
    const bool wasExplicit = m_bExplicitVRFile;
    m_bExplicitVRFile = towardsExplicit;
    for (CDicomTag* e : *this)
        if (e && IsWrittenAsSequence(e) && !e->IsUndefinedLength() && !IsEncapsulatedPixelData(e))
        {
            const bool un = e->GetVR() == "UN";
            if (un) m_bExplicitVRFile = false;
            const uint64_t size = ContentSize(e);
            m_bExplicitVRFile = towardsExplicit;
            if (size < kUndefined)
            {
                e->SetShortSize(0);
                e->SetLongSize((unsigned int)size);
            }
        }
    std::vector<unsigned short> groups;
    for (CDicomTag* e : *this)
        if (e && (groups.empty() || groups.back() != e->GetGroup())) groups.push_back(e->GetGroup());
    for (unsigned short group : groups)
        if (GetTag(group, (unsigned short)0x0000)) UpdateGroupLengthField(group);
    m_bExplicitVRFile = wasExplicit;
}

void CDicomHeader::ConvertToExplicitVR()
{
    NormaliseLengths(*this, true);
}

void CDicomHeader::ConvertToImplicitVR()
{
    NormaliseLengths(*this, false);
}

void CDicomHeader::ConvertToExplicitVR(std::vector<CDicomTag*>& list)
{
    NormaliseLengths(list, true);
}

void CDicomHeader::ConvertToImplicitVR(std::vector<CDicomTag*>& list)
{
    NormaliseLengths(list, false);
}

void CDicomHeader::SetPreable(bool on)
{
    if (on && GetHasPreable()) return;
    SetHasPreable(on);
}
