#include "CDicomHeader.h"

#include "CDicomDictionary.h"
#include "CDicomTag.h"
#include "CDicomTag7FE0.h"
#include "DeferredValue.h"
#include "DicomCharset.h"
#include "ElementArena.h"
#include "MemoryBudget.h"
#include "LargeBlockCache.h"
#include "PasswordContainer.h"
#include "ReadCancel.h"
#include "Utility.h"

#include <openssl/crypto.h>

#include <zlib.h>

#include <algorithm>
#include <functional>
#include <new>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace
{
constexpr unsigned int kUndefinedLength = 0xFFFFFFFF;
constexpr uint64_t kFirstBlock = 4096;
// Frames read straight into their memory go in bands that stay in the processor's cache until their
// owner has looked at them.
constexpr uint64_t kDirectFrameBand = uint64_t(256) << 10;
// The smallest frame read straight from the file: a read of the system's each.
constexpr uint64_t kDirectFrameSmallest = uint64_t(16) << 10;
constexpr size_t kMaxSpareReadBuffer = size_t(64) << 20;
// Sequences nest a few levels in real data; a hostile file must not exhaust the stack.
constexpr int kMaxSequenceDepth = 64;
// Inflated data sets are bounded so that a small deflate bomb cannot take all memory: never past
// 2 GiB, and within what one task may take here, counting the buffer's growth and the copies of the
// values that a full read makes from it (three times the inflated size at most), with room to spare.
constexpr uint64_t kMaxInflatedSize = uint64_t(1) << 31;
// Deflate codes a 258-byte match in two bits at best, so no stream inflates to more than 1032
// times its own size; the margin covers the last partial byte and the stream's block headers.
constexpr uint64_t kMaxDeflateRatio = 1032;
constexpr uint64_t kDeflateMargin = 4096;

// most: the bound of the read, MaxInflatedSize() where everything inflated is held.
uint64_t InflatedSizeBound(uint64_t compressed, uint64_t most)
{
    return compressed > (most - kDeflateMargin) / kMaxDeflateRatio
               ? most
               : compressed * kMaxDeflateRatio + kDeflateMargin;
}

// The parsed structure of one read (its elements and their small values) is held within the read's memory
// budget: a file of millions of empty items takes some 130 bytes of memory for each 8 bytes on disc.
// A read stopped there is refused whole, as a cancelled one is, and says so with this start.
const char* const kStructureBoundProblem = "The file holds more elements than a read may hold here";

bool StoppedAtStructureBound(const CStringA& problem)
{
    return std::strncmp(problem.GetString(), kStructureBoundProblem, std::strlen(kStructureBoundProblem)) ==
           0;
}

const char* const kImplicitLittle = "1.2.840.10008.1.2";
const char* const kExplicitLittle = "1.2.840.10008.1.2.1";
const char* const kDeflatedLittle = "1.2.840.10008.1.2.1.99";

bool IsTag(const CDicomTag* e, unsigned short group, unsigned short element)
{
    return e && e->GetGroup() == group && e->GetElement() == element;
}

// Trimmed ASCII value of an element (bytes up to the first NUL).
CStringA TrimmedAscii(const CDicomTag* e)
{
    if (!e) return CStringA();
    CStringA text = e->GetAsciiString();
    text.Trim();
    return text;
}

// Opens a file to read unbuffered: the reader fetches whole blocks into its own buffer, so a stdio
// buffer would only add an allocation and a copy per file.
FILE* OpenToRead(const char* path)
{
    FILE* file = std::fopen(path, "rb");
    if (file) std::setvbuf(file, nullptr, _IONBF, 0);
    return file;
}

// The size of the file; st holds what fstat told of it, statted whether it told anything.
uint64_t FileSizeOf(FILE* file, struct stat& st, bool& statted)
{
    // A regular file just opened tells its size without two seeks.
    statted = file && fstat(fileno(file), &st) == 0;
    if (statted && S_ISREG(st.st_mode) && ftello(file) == 0) return st.st_size > 0 ? uint64_t(st.st_size) : 0;
    if (!file || fseeko(file, 0, SEEK_END) != 0) return 0;
    const off_t size = ftello(file);
    fseeko(file, 0, SEEK_SET);
    return size > 0 ? uint64_t(size) : 0;
}

} // namespace

// ---------------------------------------------------------------- lifecycle

CDicomHeader::CDicomHeader()
{
    m_hMutex = CreateMutex(nullptr, false, nullptr);
    Clear();
    m_bImplicitVR = false;
}

CDicomHeader::CDicomHeader(CDicomHeader* source, bool withPixelData)
{
    m_hMutex = CreateMutex(nullptr, false, nullptr);
    Clear();
    if (!source) return;
    m_strFileName = source->m_strFileName;
    m_strFolder = source->m_strFolder;
    m_strFullPath = source->m_strFullPath;
    m_bFirstSave = source->m_bFirstSave;
    if (source->m_pTrailingData && source->m_nTrailingDataSize)
    {
        m_pTrailingData = static_cast<unsigned char*>(std::malloc(source->m_nTrailingDataSize));
        if (m_pTrailingData)
        {
            std::memcpy(m_pTrailingData, source->m_pTrailingData, source->m_nTrailingDataSize);
            m_nTrailingDataSize = source->m_nTrailingDataSize;
        }
    }
    std::memcpy(m_szPreamble, source->m_szPreamble, sizeof m_szPreamble);
    std::memcpy(m_szMagic, source->m_szMagic, sizeof m_szMagic);
    m_bHeaderOnlyMode = source->m_bHeaderOnlyMode;
    m_bProbeMode = source->m_bProbeMode;
    m_bPreviewMode = source->m_bPreviewMode;
    m_bTolerantMode = source->m_bTolerantMode;
    SetHasPreable(source->GetHasPreable());
    m_bExplicitVRFile = source->m_bExplicitVRFile;
    SetLittleEndianFlag(!source->IsBigEndian());
    SetGroupLengthFlag(source->HasGroupLength());
    m_bImplicitVR = !m_bExplicitVRFile;
    m_vOrgPixelSpacingX = source->m_vOrgPixelSpacingX;
    m_vOrgPixelSpacingY = source->m_vOrgPixelSpacingY;
    m_vOrgSliceThickness = source->m_vOrgSliceThickness;
    m_nJPEG2000Codec = source->m_nJPEG2000Codec;
    m_vWindowData = source->m_vWindowData;
    m_vRescaleData = source->m_vRescaleData;
    m_nQuality = source->m_nQuality;
    m_nMemRequired = source->m_nMemRequired;
    // A copy with the pixels takes them read: it has no file of its own to read them from later.
    if (withPixelData) source->ReadDeferredPixelData();
    for (CDicomTag* e : *source)
    {
        if (!e) continue;
        if (!withPixelData && e->GetGroup() == 0x7FE0) break;
        push_back(new CDicomTag(e, false));
    }
    SetPixelModule(*this);
    if (IsPaletteColor()) FillPalettes(*this);
    if (IsUSModality()) m_clUSRegions.Create(this);
}

CDicomHeader::~CDicomHeader()
{
    Clear();
    CloseHandle(m_hMutex);
}

void CDicomHeader::Clear()
{
    for (CDicomTag* e : *this)
        delete e;
    clear();
    // Elements handed on to others keep the arena; a later read starts a fresh one.
    if (m_pArena) std::exchange(m_pArena, nullptr)->Release();
    EndRead();
    ReturnReadBuffer(m_vLendingBuffer);
    std::free(m_pTrailingData);
    m_pTrailingData = nullptr;
    m_nTrailingDataSize = 0;
    m_strFileName.Empty();
    m_strFolder.Empty();
    m_strFullPath.Empty();
    m_bFirstSave = true;
    m_nFileSize = 0;
    m_nFileType = FILETYPE_UNKNOWN;
    std::memset(m_szPreamble, 0, sizeof m_szPreamble);
    std::memset(m_szMagic, 0, sizeof m_szMagic);
    SetHasPreable(false);
    m_bExplicitVRFile = true;
    SetLittleEndianFlag(true);
    SetGroupLengthFlag(true);
    m_bHeaderOnlyMode = m_bProbeMode = m_bPreviewMode = m_bTolerantMode = false;
    m_bLazyInflation = false;
    m_bStopAtPixelData = false;
    m_PixelDataLocation = PixelDataLocation();
    m_strPixelDataProblem.Empty();
    CPixelModule::Clear();
    m_vWindowData.clear();
    m_vRescaleData.clear();
    m_vOrgPixelSpacingX.clear();
    m_vOrgPixelSpacingY.clear();
    m_vOrgSliceThickness.clear();
    m_nQuality = 96;
    m_nMemRequired = 0;
    m_nJPEG2000Codec = 0;
    m_nParseEnd = 0;
    m_vUnparsedValues.clear();
    m_nFileFrameBound = -1;
}

// ---------------------------------------------------------------- read buffer

CDicomHeader::ReadBuffer& CDicomHeader::SpareReadBuffer()
{
    thread_local ReadBuffer spare;
    return spare;
}

uint64_t CDicomHeader::MaxInflatedSize() const
{
    return std::min(kMaxInflatedSize, m_nReadBudget / 4);
}

uint64_t CDicomHeader::DeferLimit() const
{
    return DeferredValue::Limit(m_nReadBudget);
}

bool CDicomHeader::StartRead(FILE* file, bool whole, uint64_t firstBytes, uint64_t budget)
{
    EndRead();
    m_nReadBudget = budget ? budget : OneTaskMemoryBudget();
    // The read problem outlives the clearing that follows a failed read, until the next read starts.
    m_strReadProblem.Empty();
    // What the system tells of the file once serves the whole read (its stamp, its kind).
    m_nFileSize = FileSizeOf(file, m_ReadStat, m_bReadStatted);
    const uint64_t want = whole ? m_nFileSize : std::min(firstBytes, m_nFileSize);
    if (m_nFileSize > SIZE_MAX) return false;
    if (m_vReadBuffer.capacity() < want)
    {
        m_vReadBuffer.swap(SpareReadBuffer());
        m_vReadBuffer.clear(); // the old bytes are never copied along when it has to grow
    }
    m_vReadBuffer.resize(size_t(want));
    if (want && std::fread(m_vReadBuffer.data(), 1, size_t(want), file) != want)
    {
        EndRead();
        return false;
    }
    m_pReadFile = file;
    m_pReadData = m_vReadBuffer.data();
    m_nWindowBase = 0;
    m_nBufferedBytes = want;
    m_clReader = ByteReader(m_pReadData, size_t(want));
    return true;
}

bool CDicomHeader::StartRead(const unsigned char* data, uint64_t size)
{
    EndRead();
    m_nReadBudget = OneTaskMemoryBudget();
    m_strReadProblem.Empty();
    m_pReadData = data;
    m_nWindowBase = 0;
    m_nFileSize = m_nBufferedBytes = size;
    m_clReader = ByteReader(data, size_t(size));
    return true;
}

void CDicomHeader::ReturnReadBuffer(ReadBuffer& buffer)
{
    // The larger buffer stays with the thread, up to a bound: a huge file's buffer is given back.
    ReadBuffer& spare = SpareReadBuffer();
    if (buffer.capacity() > spare.capacity() && buffer.capacity() <= kMaxSpareReadBuffer) buffer.swap(spare);
    ReadBuffer().swap(buffer);
}

void CDicomHeader::SettleLentFrames()
{
    if (auto* pixels = dynamic_cast<CDicomTag7FE0*>(GetTag(0x7FE0, 0x0010)))
        if (pixels->HasLentFrames()) pixels->OwnFrames();
    ReturnReadBuffer(m_vLendingBuffer);
}

void CDicomHeader::EndRead()
{
    ReturnReadBuffer(m_vReadBuffer);
    m_pReadData = nullptr;
    m_pReadFile = nullptr;
    m_nWindowBase = 0;
    m_nBufferedBytes = 0;
    m_clReader = ByteReader();
    m_pDeferSource.reset();
    m_bReadStatted = false;
    m_bReadError = false;
    m_bDeflated = false;
    m_pInflater.reset();
    m_bInflateBoundIsOurs = false;
    m_nDepth = 0;
}

// Makes count bytes at the read position available, growing a partial buffer
// from the file when needed; false when they lie beyond the end of the file.
bool CDicomHeader::Ensure(uint64_t count)
{
    const uint64_t pos = Position();
    if (pos > m_nFileSize || count > m_nFileSize - pos) return false;
    if (count <= m_nBufferedBytes - pos) return true;
    if (m_pInflater)
    {
        InflateUpTo(pos + count);
        return count <= m_nBufferedBytes - pos;
    }
    // Probes never read beyond their first block.
    if (!m_pReadFile || m_bProbeMode || m_bReadError) return false;
    const uint64_t missing = pos + count - m_nBufferedBytes;
    const uint64_t held = m_nBufferedBytes - m_nWindowBase;
    // Doubling what is held keeps a long header to a few reads.
    const uint64_t grow = std::min(std::max({kFirstBlock, missing, held}), m_nFileSize - m_nBufferedBytes);
    m_vReadBuffer.resize(size_t(held + grow));
    if (fseeko(m_pReadFile, off_t(m_nBufferedBytes), SEEK_SET) != 0 ||
        std::fread(m_vReadBuffer.data() + held, 1, size_t(grow), m_pReadFile) != grow)
    {
        m_bReadError = true;
        return false;
    }
    m_nBufferedBytes += grow;
    RebindWindow();
    return true;
}

void CDicomHeader::RebindWindow()
{
    m_pReadData = m_vReadBuffer.data();
    m_clReader.Rebind(std::span<const uint8_t>(m_pReadData, size_t(m_nBufferedBytes - m_nWindowBase)));
}

bool CDicomHeader::Rewind(uint64_t offset)
{
    if (offset >= m_nWindowBase) return m_clReader.Seek(size_t(offset - m_nWindowBase));
    // Only a plain file read in part can be read again from before the window.
    if (m_pInflater || !m_pReadFile || m_pReadData != m_vReadBuffer.data() || offset > m_nFileSize) return false;
    m_nWindowBase = m_nBufferedBytes = offset;
    m_vReadBuffer.clear();
    RebindWindow();
    return m_clReader.Seek(0);
}

bool CDicomHeader::SeekTo(uint64_t offset)
{
    if (offset < Position()) return Rewind(offset);
    if (!Ensure(offset - Position())) return false;
    return Rewind(offset);
}

bool CDicomHeader::SkipTo(uint64_t offset)
{
    if (offset < m_nWindowBase) return false;
    if (offset <= m_nBufferedBytes) return Rewind(offset);
    if (m_pInflater)
    {
        // What lies between is inflated and let go, never held.
        const uint64_t need = offset - m_nBufferedBytes;
        const uint64_t made = m_pInflater->Skip(need);
        if (made != need)
        {
            m_nFileSize = m_nBufferedBytes + made;
            m_pInflater.reset();
            return false;
        }
    }
    else if (!m_pReadFile || m_pReadData != m_vReadBuffer.data() || offset > m_nFileSize)
        return false;
    m_nWindowBase = m_nBufferedBytes = offset;
    m_vReadBuffer.clear();
    RebindWindow();
    return m_clReader.Seek(0);
}

namespace
{
// How many elements a read goes between two looks at whether it is to stop: a look is cheap but not
// free, and a few thousand elements parse in well under a millisecond.
constexpr unsigned kElementsPerCancelCheck = 2048;
} // namespace

bool CDicomHeader::CancelRequested(bool now)
{
    // The count runs over every read of the thread, so that a run of small files is looked at too.
    thread_local unsigned count = 0;
    if ((!now && ++count % kElementsPerCancelCheck != 0) || !ReadCancelScope::Requested()) return false;
    m_strReadProblem = ReadCancelScope::kProblem;
    return true;
}

bool CDicomHeader::ReadTagNumbers(unsigned short& group, unsigned short& element)
{
    if (CancelRequested()) return false;
    // Every element starts here: the arena's size is a member, no call to the system.
    if (m_pArena && m_nReadBudget && m_pArena->BytesReserved() > m_nReadBudget)
    {
        if (!StoppedAtStructureBound(m_strReadProblem))
            m_strReadProblem.Format("%s (%llu MB of elements at byte %llu).", kStructureBoundProblem,
                                    static_cast<unsigned long long>(m_nReadBudget >> 20),
                                    static_cast<unsigned long long>(Position()));
        return false;
    }
    uint16_t g = 0, e = 0;
    if (!Ensure(4) || !m_clReader.ReadU16(g, "group") || !m_clReader.ReadU16(e, "element")) return false;
    group = g;
    element = e;
    return true;
}

void CDicomHeader::ApplyByteOrder()
{
    m_clReader.SetByteOrder(IsBigEndian() ? ByteOrder::Big : ByteOrder::Little);
}

// Replaces the deflated data set after the meta group by its inflated form,
// so the element loop reads it like any explicit VR little endian data set.
bool CDicomHeader::InflateDataSet()
{
    if (m_bLazyInflation) return StartLazyInflation();
    if (m_nWindowBase) return false;
    const uint64_t start = Position();
    if (!Ensure(m_nFileSize - start)) return false;
    ReadBuffer out(m_pReadData, m_pReadData + start);
    const uint64_t most = MaxInflatedSize();
    z_stream zs{};
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) return false;
    const uint64_t inputSize = m_nFileSize - start;
    zs.next_in = const_cast<Bytef*>(m_pReadData + start);
    uint64_t inputLeft = inputSize;
    std::vector<uint8_t> chunk(65536);
    int rc = Z_OK;
    while (rc != Z_STREAM_END)
    {
        if (CancelRequested(true)) break;
        if (zs.avail_in == 0 && inputLeft)
        {
            zs.avail_in = uInt(std::min<uint64_t>(inputLeft, 1u << 30));
            inputLeft -= zs.avail_in;
        }
        zs.next_out = chunk.data();
        zs.avail_out = uInt(chunk.size());
        rc = inflate(&zs, Z_NO_FLUSH);
        const size_t produced = chunk.size() - zs.avail_out;
        out.insert(out.end(), chunk.data(), chunk.data() + produced);
        if (rc == Z_STREAM_END) break;
        if ((rc != Z_OK && rc != Z_BUF_ERROR) || out.size() > most ||
            (rc == Z_BUF_ERROR && zs.avail_in == 0 && inputLeft == 0))
            break;
    }
    inflateEnd(&zs);
    if (m_strReadProblem == ReadCancelScope::kProblem) return false;
    if (out.size() > most)
        m_strReadProblem.Format("The deflated data set inflates to more than %llu MB, the most a read may "
                                "hold here.",
                                (unsigned long long)(most >> 20));
    // A stream cut short still yields what it held; the element loop then stops where the data ends.
    if (out.size() > most || out.size() == start) return false;
    if (m_pDeferSource)
    {
        m_pDeferSource->deflated = true;
        m_pDeferSource->inflatedStart = start;
    }
    m_vReadBuffer = std::move(out);
    m_pReadData = m_vReadBuffer.data();
    m_nFileSize = m_nBufferedBytes = m_vReadBuffer.size();
    m_pReadFile = nullptr;
    m_clReader.Rebind(std::span<const uint8_t>(m_pReadData, size_t(m_nBufferedBytes)));
    return m_clReader.Seek(size_t(start));
}

bool CDicomHeader::StartLazyInflation()
{
    // The compressed bytes held so far go to the inflater; the buffer keeps the meta group and
    // takes the inflated data set after it, block by block.
    if (m_nWindowBase) return false;
    const uint64_t start = Position();
    const uint64_t compressed = m_nFileSize - start;
    m_pInflater = std::make_unique<LazyInflater>(
        std::span<const uint8_t>(m_pReadData + start, size_t(m_nBufferedBytes - start)), m_pReadFile,
        m_nBufferedBytes, m_nFileSize - m_nBufferedBytes);
    m_vReadBuffer.resize(size_t(start));
    m_pReadData = m_vReadBuffer.data();
    m_nBufferedBytes = start;
    m_pReadFile = nullptr;
    // Until the stream ends its inflated size is known only to stay within what its compressed
    // bytes can make: a length claimed beyond that fails at once instead of being inflated for.
    // A read that leaves large values in the file lets them by without holding them: its bound is a
    // fixed one on what may be inflated at all, and MaxInflatedSize bounds only what it holds.
    const uint64_t most = m_pDeferSource ? kMaxInflatedSize : MaxInflatedSize();
    m_nFileSize = start + InflatedSizeBound(compressed, most);
    m_bInflateBoundIsOurs = InflatedSizeBound(compressed, most) == most;
    if (m_pDeferSource)
    {
        m_pDeferSource->deflated = true;
        m_pDeferSource->inflatedStart = start;
    }
    m_clReader.Rebind(std::span<const uint8_t>(m_pReadData, size_t(m_nBufferedBytes)));
    if (!m_clReader.Seek(size_t(start))) return false;
    // A stream that yields nothing fails the read as a whole inflation would.
    return Ensure(1);
}

void CDicomHeader::InflateUpTo(uint64_t target)
{
    if (!m_pInflater) return;
    target = std::min(target, m_nFileSize);
    // What is held stays within what one read may hold, wherever the window is.
    const uint64_t cap = m_pDeferSource ? m_nWindowBase + MaxInflatedSize() : m_nFileSize;
    const bool capped = target > cap;
    if (capped) target = cap;
    while (m_pInflater && m_nBufferedBytes < target)
    {
        if (CancelRequested(true)) break;
        // Doubling what is held keeps a long run to a few steps, and the buffer within twice what
        // the stream has made: a length the data set only claims allocates nothing ahead of it.
        const uint64_t held = m_nBufferedBytes - m_nWindowBase;
        const uint64_t grow = std::min(std::max(kFirstBlock, held), target - m_nBufferedBytes);
        m_vReadBuffer.resize(size_t(held + grow));
        m_nBufferedBytes += m_pInflater->Inflate(m_vReadBuffer.data() + held, size_t(grow));
        m_vReadBuffer.resize(size_t(m_nBufferedBytes - m_nWindowBase));
        if (m_pInflater->Ended())
        {
            m_pInflater.reset();
            m_nFileSize = m_nBufferedBytes;
        }
    }
    if (capped && m_pInflater && m_nBufferedBytes >= cap && m_strReadProblem.IsEmpty())
        m_strReadProblem.Format("The deflated data set inflates to more than %llu MB, the most a read may "
                                "hold here.",
                                (unsigned long long)(MaxInflatedSize() >> 20));
    RebindWindow();
}

bool CDicomHeader::DeclaresOneFrameAtMost()
{
    // Both readings of the count: the pixel module's and the header read's own.
    CDicomTag* frames = GetTag(0x0028, 0x0008);
    return m_nFrames <= 1 && (!frames || frames->AsciiToInteger() <= 1);
}

bool CDicomHeader::DataHolds(uint64_t from, uint64_t count, const CDicomTag* claimant)
{
    // A read that lets large values by holds the rest within MaxInflatedSize from the window on.
    bool held = false;
    if (m_pInflater && from <= m_nFileSize && count <= m_nFileSize - from && from + count > m_nBufferedBytes)
    {
        if (m_pDeferSource && from + count - m_nWindowBase > MaxInflatedSize())
            held = true;
        else
            InflateUpTo(from + count);
    }
    if (!held && from <= m_nFileSize && count <= m_nFileSize - from) return true;
    // While the stream goes on and the bound is this machine's, the claim passes what may be inflated
    // here, which says nothing about the file being damaged; past the most the stream could make, it is
    // damage.
    if (!claimant || !m_strReadProblem.IsEmpty() || !(m_pInflater || m_bDeflated)) return false;
    if (m_pInflater && (held || m_bInflateBoundIsOurs))
        m_strReadProblem.Format("Element (%04X,%04X) claims %llu MB, more than a deflated data set may inflate "
                                "to here (%llu MB).",
                                claimant->GetGroup(), claimant->GetElement(),
                                (unsigned long long)((count + (1u << 20) - 1) >> 20),
                                (unsigned long long)((held ? MaxInflatedSize() : m_nFileSize) >> 20));
    // Past what the stream could make, or past where it ended: the data set is damaged, and the rest of
    // it is no data set in another form either.
    else if (m_pInflater)
        m_strReadProblem.Format("Element (%04X,%04X) claims %llu bytes at byte %llu, more than the deflated "
                                "data set's compressed bytes can inflate to (%llu bytes).",
                                claimant->GetGroup(), claimant->GetElement(), (unsigned long long)count,
                                (unsigned long long)from, (unsigned long long)m_nFileSize);
    else
        m_strReadProblem.Format("Element (%04X,%04X) claims %llu bytes at byte %llu, past the end of the "
                                "deflated data set (%llu bytes).",
                                claimant->GetGroup(), claimant->GetElement(), (unsigned long long)count,
                                (unsigned long long)from, (unsigned long long)m_nFileSize);
    return false;
}

void CDicomHeader::StartDeferring(FILE* file, const CStringA& path)
{
    m_pDeferSource.reset();
    const struct stat* st = ReadStatOf(file);
    if (path.IsEmpty() || !st || !S_ISREG(st->st_mode)) return;
    m_pDeferSource = DeferredValueSource::Of(path, *st);
}

const struct stat* CDicomHeader::ReadStatOf(FILE* file)
{
    if (!file) return nullptr;
    if (file == m_pReadFile && m_bReadStatted) return &m_ReadStat;
    if (fstat(fileno(file), &m_OtherStat) != 0) return nullptr;
    return &m_OtherStat;
}

bool CDicomHeader::DefersValue(const CDicomTag* e, uint64_t length) const
{
    if (!m_pDeferSource || m_bTolerantMode || m_bProbeMode || IsBigEndian() || length <= DeferLimit() ||
        length >= kUndefinedLength)
        return false;
    const unsigned short group = e->GetGroup(), element = e->GetElement();
    if (group == 0x0002 || (group == 0x7FE0 && element == 0x0010) || group == 0xFFFE) return false;
    // Bytes, not text a header read looks into, and not items to parse.
    CStringA vr = e->GetVR();
    if (vr.IsEmpty()) vr = g_clDicomDictionary.GetVR(group, element);
    return vr.IsEmpty() || vr[0] == 'O' || vr == "UN" || vr == "UT" || vr == "UC";
}

bool CDicomHeader::DeferValue(CDicomTag* e, uint64_t length)
{
    const uint64_t at = Position();
    // A claim past the data (known at once, or where the stream ends on the way) is told as for a value
    // that is read.
    if (at > m_nFileSize || length > m_nFileSize - at || !SkipTo(at + length))
    {
        DataHolds(at, length, e);
        return false;
    }
    if (e->GetVR().IsEmpty())
    {
        // Implicit VR: the dictionary's when it names one, else unknown bytes.
        const CStringA vr = g_clDicomDictionary.GetVR(e->GetGroup(), e->GetElement());
        e->SetVR(vr.GetLength() == 2 ? vr : CStringA("UN"));
    }
    e->SetOffset(at);
    e->DeferValue(new DeferredValue(m_pDeferSource, at, uint32_t(length), e->GetGroup(), e->GetElement()));
    return true;
}

unsigned long CDicomHeader::CountDeferredValues() const
{
    auto count = [](auto& self, const std::vector<CDicomTag*>& list) -> unsigned long
    {
        unsigned long n = 0;
        for (const CDicomTag* e : list)
            if (e) n += (e->IsValueDeferred() ? 1 : 0) + self(self, e->GetSQSubTag());
        return n;
    };
    return count(count, *this);
}

// ---------------------------------------------------------------- flags

void CDicomHeader::SetLittleEndianFlag(bool little)
{
    m_bLittleEndian = little;
}
void CDicomHeader::SetGroupLengthFlag(bool on)
{
    m_bHasGroupLength = on;
}

// ---------------------------------------------------------------- detection

bool CDicomHeader::IsValidVR(char* vr)
{
    if (!vr || !vr[0] || !vr[1]) return false;
    char up[3] = {char(toupper((unsigned char)vr[0])), char(toupper((unsigned char)vr[1])), 0};
    return CDicomVR::IsValidVR(CStringA(up));
}

bool CDicomHeader::MayOpenDataSet(unsigned short group, unsigned short element)
{
    return group == 4 || (group <= 0x28 && element <= 0x28);
}

bool CDicomHeader::IsLittleEndianFile(FILE*)
{
    uint16_t group = 0, element = 0;
    if (!Ensure(4)) return false;
    group = ByteReader::Load16(Here(), ByteOrder::Little);
    element = ByteReader::Load16(Here() + 2, ByteOrder::Little);
    return MayOpenDataSet(group, element);
}

bool CDicomHeader::IsBigEndianFile(FILE*)
{
    if (!Ensure(4)) return false;
    const uint16_t group = ByteReader::Load16(Here(), ByteOrder::Big);
    const uint16_t element = ByteReader::Load16(Here() + 2, ByteOrder::Big);
    return MayOpenDataSet(group, element);
}

bool CDicomHeader::IsDicomFile(FILE* file)
{
    return IsLittleEndianFile(file) || IsBigEndianFile(file);
}

bool CDicomHeader::IsPapyrusFile(FILE*)
{
    return m_pReadData && m_nBufferedBytes >= 7 &&
           strncasecmp(reinterpret_cast<const char*>(m_pReadData), "PAPYRUS", 7) == 0;
}

// ---------------------------------------------------------------- parsing

ElementArena* CDicomHeader::ReadArena()
{
    if (!m_pArena) m_pArena = ElementArena::Create();
    return m_pArena;
}

bool CDicomHeader::ParseFile(FILE* file)
{
    // Memory running out anywhere in the parse (a value, the inflated data set, the list) fails the
    // read, which every caller then clears; nothing is thrown to the program.
    try
    {
        // A cancelled read holds nothing: a parse that ended as if the data had ended there is no file.
        // A thread already asked to stop reads nothing at all.
        return !CancelRequested(true) && ParseFileOrThrow(file) &&
               m_strReadProblem != ReadCancelScope::kProblem && !StoppedAtStructureBound(m_strReadProblem);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

bool CDicomHeader::ReadDataSetStart(FILE* file)
{
    if (m_nFileSize < 132)
    {
        SetHasPreable(false);
        m_bExplicitVRFile = false;
        if (IsPapyrusFile(file)) return false;
    }
    else
    {
        if (!Ensure(132) || !m_clReader.ReadBytes(m_szPreamble, 128) || !m_clReader.ReadBytes(m_szMagic, 4))
            return false;
        m_szMagic[4] = 0;
        if (IsPapyrusFile(file)) return false;
        if (std::memcmp(m_szMagic, "DICM", 4) == 0)
        {
            SetHasPreable(true);
            if (!IsDicomFile(file) || !ParsePart10Tags(file) || !CheckTransferSyntax()) return false;
            return !m_bDeflated || InflateDataSet();
        }
        // Without the marker the 132 bytes were data: the file starts with its first element.
        SetHasPreable(false);
        std::memset(m_szPreamble, 0, sizeof m_szPreamble);
        std::memset(m_szMagic, 0, sizeof m_szMagic);
        m_clReader.Seek(0);
        char vr[3] = {char(m_pReadData[4]), char(m_pReadData[5]), 0};
        m_bExplicitVRFile = IsValidVR(vr);
    }
    if (IsLittleEndianFile(file))
        SetLittleEndianFlag(true);
    else if (IsBigEndianFile(file))
        SetLittleEndianFlag(false);
    else
        return false;
    return true;
}

bool CDicomHeader::RewindDataSet(uint64_t start, const std::vector<CDicomTag*>& before, bool explicitVR,
                                 bool little)
{
    RemoveElementsNotIn(before);
    m_vUnparsedValues.clear();
    m_nParseEnd = start;
    m_bExplicitVRFile = explicitVR;
    SetLittleEndianFlag(little);
    // A read that moved its window past a value goes back by reading the file again, where it can.
    return Rewind(start);
}

bool CDicomHeader::ParseFileOrThrow(FILE* file)
{
    ElementArena::Scope arena(ReadArena());
    // A header up to its pixel data holds a few dozen elements: the list grows once or twice, not eight
    // times.
    if (empty()) reserve(64);
    // A password container holds ciphertext: read as plain data it would give made-up elements.
    if (Position() == 0 &&
        IsPasswordContainer(m_pReadData, (unsigned long)std::min(m_nBufferedBytes, m_nFileSize)))
        return false;
    if (!ReadDataSetStart(file)) return false;

    const uint64_t start = Position();
    const std::vector<CDicomTag*> before(begin(), end());
    const bool explicitFirst = m_bExplicitVRFile, littleFirst = !IsBigEndian();
    if (ParseDicomFile(file))
    {
        m_bImplicitVR = !m_bExplicitVRFile;
        SettleImplicitVRs();
        return true;
    }
    // A read stopped at a bound of this machine is not tried again in the other VR mode: that would
    // only read the rest of the inflated data as elements (a run of zeros as millions of them).
    // Nor is a deflated data set, whose syntax is explicit VR by definition: read as implicit, a value's
    // bytes would be taken as elements, and inflated zeros as millions of them.
    if (m_bReadError || !m_strReadProblem.IsEmpty() || m_bDeflated) return false;
    // One retry in the other VR mode: files often declare the wrong one.
    if (!RewindDataSet(start, before, !explicitFirst, littleFirst)) return false;
    const bool rewrite = DeclaredSyntaxIsUncompressed();
    if (!ParseDicomFile(file)) return false;
    // Encapsulated pixel data keeps its declared syntax: only the VR mode was wrong.
    if (rewrite) StoreTransferSyntax(explicitFirst ? kImplicitLittle : kExplicitLittle);
    m_bImplicitVR = !m_bExplicitVRFile;
    SettleImplicitVRs();
    return true;
}

void CDicomHeader::SettleImplicitVRs()
{
    if (m_bExplicitVRFile) return;
    CDicomTag* representation = GetTag(0x0028, 0x0103);
    if (!representation || representation->GetDataSize() < 2 || representation->GetUIntegerValue() != 1)
        return;
    // The dictionary gives US for "US or SS" elements; a signed data set holds SS values in them.
    auto settle = [](auto& self, std::vector<CDicomTag*>& list) -> void
    {
        for (CDicomTag* e : list)
        {
            if (!e) continue;
            if (!e->GetSQSubTag().empty())
                self(self, e->GetSQSubTag());
            else if (e->GetVR() == "US" &&
                     g_clDicomDictionary.IsUnsignedOrSigned(e->GetGroup(), e->GetElement()))
                e->SetVR(CStringA("SS"));
        }
    };
    settle(settle, *this);
}

bool CDicomHeader::DeclaredSyntaxIsUncompressed()
{
    CDicomTag* ts = GetTag(0x0002, 0x0010);
    if (!ts || ts->GetDataSize() == 0) return true;
    return IsUncompressed() && !IsMPEG();
}

void CDicomHeader::StoreTransferSyntax(const char* uid)
{
    CDicomTag ts(0x0002, 0x0010);
    ts.SetData(reinterpret_cast<const unsigned char*>(uid), (unsigned int)std::strlen(uid));
    CTagArray::AddTag(&ts);
    UpdateTransferSyntaxModule(GetTag(0x0002, 0x0010));
}

void CDicomHeader::RemoveElementsNotIn(const std::vector<CDicomTag*>& keep)
{
    const std::unordered_set<CDicomTag*> kept(keep.begin(), keep.end());
    auto it = std::remove_if(begin(), end(),
                             [&](CDicomTag* e)
                             {
                                 if (kept.count(e)) return false;
                                 delete e;
                                 return true;
                             });
    erase(it, end());
}

namespace
{
// Sorts what a read listed out of order when the read ends, whichever way it ends.
struct TopLevelFinisher
{
    std::function<void()> finish;
    ~TopLevelFinisher() { finish(); }
};
} // namespace

bool CDicomHeader::ParsePart10Tags(FILE* file)
{
    const TopLevelFinisher finisher{[this] { FinishTopLevel(); }};
    m_bExplicitVRFile = true;
    m_clReader.SetByteOrder(ByteOrder::Little);
    while (true)
    {
        unsigned short group = 0, element = 0;
        if (!ReadTagNumbers(group, element)) return false;
        if (group != 0x0002)
        {
            Rewind(Position() - 4);
            m_bExplicitVRFile = false;
            return true;
        }
        CDicomTag* tag = new CDicomTag(group, element);
        if (!ReadVRAndSizes(file, tag) || tag->IsUndefinedLength() || !Ensure(tag->GetDataSize()) ||
            (tag->GetDataSize() && !SetTagData(file, tag, false)))
        {
            delete tag;
            return false;
        }
        const uint64_t length = tag->GetDataSize();
        if (!StoreTopLevel(tag)) return false;
        m_clReader.Skip(size_t(length));
        m_nParseEnd = Position();
    }
}

bool CDicomHeader::CheckTransferSyntax()
{
    m_bDeflated = false;
    for (CDicomTag* e : *this)
    {
        if (!e || e->GetGroup() > 0x0002) break;
        if (!IsTag(e, 0x0002, 0x0010)) continue;
        SetLittleEndianFlag(true);
        const CStringA uid = e->GetAsciiString();
        if (uid.CompareNoCase(kExplicitLittle) == 0)
            m_bExplicitVRFile = true;
        else if (uid.CompareNoCase("1.2.840.10008.1.2.2") == 0)
        {
            m_bExplicitVRFile = true;
            SetLittleEndianFlag(false);
        }
        else if (uid.CompareNoCase(kImplicitLittle) == 0 || uid.CompareNoCase("1.2.840.10008.1.20") == 0)
            m_bExplicitVRFile = false;
        else if (uid.Find("1.2.840.10008") >= 0)
        {
            m_bExplicitVRFile = true;
            m_bDeflated = uid.CompareNoCase(kDeflatedLittle) == 0;
        }
        break;
    }
    ApplyByteOrder();
    return true;
}

bool CDicomHeader::IsSequenceLike(CDicomTag* e) const
{
    const bool undefined = e->IsUndefinedLength();
    const char* vr = e->GetVRText();
    return std::strcmp(vr, "SQ") == 0 || (undefined && !m_bExplicitVRFile) ||
           (undefined && (std::strcmp(vr, "UN") == 0 || std::strcmp(vr, "OB") == 0));
}

bool CDicomHeader::LastIsPixelData() const
{
    const CDicomTag* last = m_bTopLevelUnsorted ? m_pTopLevelLast : (empty() ? nullptr : back());
    return last && IsTag(last, 0x7FE0, 0x0010);
}

namespace
{
uint32_t TagKey(const CDicomTag* e)
{
    return (uint32_t(e->GetGroup()) << 16) | e->GetElement();
}
} // namespace

bool CDicomHeader::StoreTopLevel(CDicomTag*& element)
{
    // The tolerant read keeps every element where it stood, repeats included.
    if (m_bTolerantMode || !element) return InsertTag(element, false);
    if (!element->GetVRText()[0]) element->SetVR(element->GetPossibleVR());
    const uint32_t key = TagKey(element);
    CDicomTag* last = m_bTopLevelUnsorted ? m_pTopLevelLast : (empty() ? nullptr : back());
    if (!last || TagKey(last) < key)
    {
        push_back(element);
        if (m_bTopLevelUnsorted)
        {
            m_TopLevelIndex.emplace(key, element);
            m_pTopLevelLast = element;
        }
        return true;
    }
    if (!m_bTopLevelUnsorted)
    {
        m_TopLevelIndex.reserve(size() * 2);
        for (CDicomTag* e : *this)
            if (e) m_TopLevelIndex.emplace(TagKey(e), e);
        m_pTopLevelLast = last;
        m_bTopLevelUnsorted = true;
    }
    // A tag a data set already holds keeps its first value: a second element of the same tag
    // would be written twice, and a late repeat of a pixel description would no longer match
    // the frames cut from the pixel data before it.
    const auto [listed, added] = m_TopLevelIndex.emplace(key, element);
    if (!added)
    {
        delete element;
        element = listed->second;
        return true;
    }
    push_back(element);
    return true;
}

void CDicomHeader::FinishTopLevel()
{
    if (!m_bTopLevelUnsorted) return;
    std::stable_sort(begin(), end(),
                     [](const CDicomTag* a, const CDicomTag* b)
                     { return a && b ? TagKey(a) < TagKey(b) : (a == nullptr && b != nullptr); });
    std::unordered_map<uint32_t, CDicomTag*>().swap(m_TopLevelIndex);
    m_pTopLevelLast = nullptr;
    m_bTopLevelUnsorted = false;
}

bool CDicomHeader::ParseDicomFile(FILE* file)
{
    const TopLevelFinisher finisher{[this] { FinishTopLevel(); }};
    SetGroupLengthFlag(false);
    ApplyByteOrder();
    bool pixelDataRead = false;
    bool lastWasEmptyGroupZero = false;
    while (true)
    {
        const uint64_t tagStart = Position();
        unsigned short group = 0, element = 0;
        if (!ReadTagNumbers(group, element)) return false;
        // Zeros in a deflated data set (a few bytes of stream for a gigabyte) read as empty group-0
        // elements, millions of them: a second one in a row ends the data set there, as padding.
        if (group == 0 && element == 0 && m_bDeflated)
        {
            if (lastWasEmptyGroupZero)
            {
                Rewind(tagStart);
                m_nParseEnd = tagStart;
                return !empty();
            }
            lastWasEmptyGroupZero = Ensure(4) && Here()[0] == 0 && Here()[1] == 0 && Here()[2] == 0 &&
                                    Here()[3] == 0;
        }
        else
            lastWasEmptyGroupZero = false;

        // Some presentation states end their data set with a stray item delimiter.
        if (group == 0xFFFE && element == 0xE00D && GetModality().CompareNoCase("PR") == 0 &&
            GetManufacturer().Compare("Philips") == 0)
        {
            m_nParseEnd = tagStart;
            return size() >= 13;
        }
        if (element == 0) SetGroupLengthFlag(true);

        if (m_bStopAtPixelData && group == 0x7FE0 && element == 0x0010)
        {
            // Only the element's own header is read: where its value lies and how it is coded.
            CDicomTag probe(group, element);
            PixelDataLocation& at = m_PixelDataLocation;
            if (ReadVRAndSizes(file, &probe))
            {
                at.found = true;
                at.deflated = m_bDeflated || m_pInflater != nullptr;
                at.elementOffset = tagStart;
                at.valueOffset = Position();
                at.length = probe.IsUndefinedLength() ? 0xFFFFFFFFull : probe.GetDataSize();
                at.encapsulated = probe.IsUndefinedLength() || !IsUncompressed();
                at.transferSyntax = GetTransferSyntax();
                at.explicitVR = m_bExplicitVRFile;
                at.littleEndian = !IsBigEndian();
            }
            Rewind(tagStart);
            return !empty();
        }
        if (m_bHeaderOnlyMode && !m_bStopAtPixelData && group > 0x0028)
        {
            Rewind(tagStart);
            if (m_bProbeMode) return size() >= 9;
            if (!pixelDataRead) m_nFrames = 0;
            return !empty();
        }
        if (m_bProbeMode && group > 0x0008)
        {
            Rewind(tagStart);
            return size() >= 9;
        }
        if (group == 0x8000 || (group == 0 && size() > 50))
        {
            Rewind(tagStart);
            return pixelDataRead;
        }

        const bool isPixelData = group == 0x7FE0 && element == 0x0010;
        CDicomTag* tag = nullptr;
        // An explicit VR is read next: the dictionary is not asked for one.
        const bool fromFile = m_bExplicitVRFile;
        if (isPixelData)
        {
            // The description splits the frames; per-frame records wait for the frames actually read.
            SetPixelDescription(*this);
            m_nFileFrameBound = FramesTheFileCanHold(tagStart);
            if (m_nFileFrameBound >= 0 && m_nFrames > m_nFileFrameBound)
                m_nFrames = int32_t(std::max<int64_t>(m_nFileFrameBound, 1));
            tag = fromFile ? new CDicomTag7FE0(group, element, CDicomTag::VRFromFile::Next)
                           : new CDicomTag7FE0(group, element);
        }
        else
            tag = fromFile ? new CDicomTag(group, element, CDicomTag::VRFromFile::Next)
                           : new CDicomTag(group, element);

        if (!ReadVRAndSizes(file, tag))
        {
            delete tag;
            return LastIsPixelData();
        }
        const bool undefined = tag->IsUndefinedLength();
        const uint64_t length = undefined ? 0 : tag->GetDataSize();
        const bool deferred = !undefined && !isPixelData && !IsSequenceLike(tag) && DefersValue(tag, length);
        if (!undefined && !(deferred ? DeferValue(tag, length) : DataHolds(Position(), length, tag)))
        {
            if (LastIsPixelData())
            {
                delete tag;
                return true;
            }
            if (m_bTolerantMode)
            {
                // Kept (without its value) so that the checker shows where the data set broke.
                tag->SetData(0, 0, nullptr);
                StoreTopLevel(tag);
            }
            else
                delete tag;
            return false;
        }

        if (deferred)
        {
            if (!StoreTopLevel(tag)) return false;
            m_nParseEnd = Position();
            if (AtEndOfFile()) return true;
            continue;
        }

        if (isPixelData && (undefined || !IsUncompressed()))
        {
            if (!ParseImageSequence(file, tag))
            {
                if (m_bTolerantMode)
                    StoreTopLevel(tag);
                else
                    delete tag;
                return false;
            }
            if (!StoreTopLevel(tag)) return false;
            pixelDataRead = true;
            m_nParseEnd = Position();
            if (m_bPreviewMode || AtEndOfFile() ||
                (GetModality().CompareNoCase("CR") == 0 && GetManufacturer().Compare("Philips") == 0))
                return true;
            continue;
        }

        if (IsSequenceLike(tag))
        {
            const uint64_t valueStart = Position();
            if (ParseSequence(file, tag))
            {
                if (!StoreTopLevel(tag)) return false;
                if (AtEndOfFile()) return true;
                continue;
            }
            if (undefined || m_bReadError)
            {
                StoreTopLevel(tag);
                return false;
            }
            delete tag;
            // A defined-length sequence that does not parse is never lost without a word: a strict
            // read fails; the tolerant read keeps its bytes as one unknown value and lists it.
            if (!m_bTolerantMode || !SeekTo(valueStart) || !Ensure(length)) return false;
            auto* bytes = static_cast<unsigned char*>(std::malloc(length ? size_t(length) : 1));
            if (!bytes) return false;
            std::memcpy(bytes, At(valueStart), size_t(length));
            CDicomTag* raw = new CDicomTag(group, element);
            raw->SetVR(CStringA("UN"));
            raw->SetData(0, (unsigned int)length, bytes);
            raw->SetOffset(valueStart);
            m_vUnparsedValues.push_back({group, element, valueStart});
            StoreTopLevel(raw);
            if (!m_clReader.Skip(size_t(length))) return false;
            m_nParseEnd = Position();
            if (AtEndOfFile()) return true;
            continue;
        }

        const bool direct = isPixelData && !undefined && ReadsFramesDirect(length);
        if (direct ? !ReadFramesDirect(static_cast<CDicomTag7FE0*>(tag), length)
                   : undefined || !Ensure(length) || (length && !SetTagData(file, tag, isPixelData)))
        {
            delete tag;
            if (m_bReadError || empty()) return false;
            return LastIsPixelData();
        }
        if (isPixelData)
        {
            pixelDataRead = true;
            if (!m_bExplicitVRFile && m_nBitsAllocated > 8 && !IsBigEndian()) tag->SetVR("OW");
        }
        const bool isTransferSyntax = group == 0x0002 && element == 0x0010;
        const CDicomTag* read = tag;
        if (!StoreTopLevel(tag)) return false;
        // A repeat changes nothing (the first one holds); the first one is looked for in tag order.
        if (isTransferSyntax && tag == read && !GetHasPreable())
        {
            FinishTopLevel();
            CheckTransferSyntax();
        }
        // A direct read leaves the reader after the value already.
        if (!direct) m_clReader.Skip(size_t(length));
        m_nParseEnd = Position();
        if (AtEndOfFile()) return true;
    }
}

bool CDicomHeader::ReadVRAndSizes(FILE*, CDicomTag* element)
{
    if (!m_bExplicitVRFile)
    {
        uint32_t length = 0;
        if (!Ensure(4) || !m_clReader.ReadU32(length, "implicit length")) return false;
        element->SetShortSize(0);
        element->SetLongSize(length);
        element->SetOffset(Position());
        return true;
    }
    if (!Ensure(4)) return false;
    char vr[3] = {char(Here()[0]), char(Here()[1]), 0};
    // The meta group's VRs are all known ones: a strange code there is damage, read as before.
    const bool unknownCode =
        CDicomVR::IsVRCode(vr) && !CDicomVR::IsValidVR(vr) && element->GetGroup() != 0x0002;
    if (m_bTolerantMode && !IsValidVR(vr) && !unknownCode)
    {
        // Not a VR: the bytes are the start of an implicit 32-bit length. An element made for a VR from
        // the file takes the dictionary's.
        if (!*element->GetVRText()) element->SetVRName();
        uint16_t length = 0;
        m_clReader.ReadU16(length, "length");
        m_clReader.Skip(2);
        element->SetShortSize(length);
        element->SetLongSize(0);
        element->SetOffset(Position());
        return true;
    }
    m_clReader.Skip(2);
    element->SetVR(vr);
    uint16_t shortSize = 0;
    uint32_t longSize = 0;
    if (unknownCode)
    {
        // A VR of a later edition: its reserved field is not a length, the 4-byte length follows.
        if (!Ensure(6) || !m_clReader.Skip(2) || !m_clReader.ReadU32(longSize, "32-bit length")) return false;
        element->SetShortSize(0);
        element->SetLongSize(longSize);
        element->SetOffset(Position());
        return true;
    }
    if (!m_clReader.ReadU16(shortSize, "16-bit length")) return false;
    if (shortSize == 0 && CDicomTag::IsTagWithLongSizeData(element->GetVRText()))
    {
        if (!Ensure(4) || !m_clReader.ReadU32(longSize, "32-bit length")) return false;
    }
    element->SetShortSize(shortSize);
    element->SetLongSize(longSize);
    element->SetOffset(Position());
    return true;
}

uint64_t CDicomHeader::ReadFrameSize()
{
    // Matrices are at most 65535 x 65535 and samples few: no product can overflow 64 bits.
    uint64_t frameSize = NativeFrameSize();
    if (GetPhotometricInterpretation().Trim().Compare("YBR_FULL_422") == 0) frameSize = frameSize * 2 / 3;
    return frameSize;
}

int64_t CDicomHeader::FramesTheFileCanHold(uint64_t from)
{
    // A full read goes on to read the pixel data: the rest is inflated (within what it may hold).
    if (m_pInflater && !m_bHeaderOnlyMode) InflateUpTo(m_nFileSize);
    // Only the size of the rest of a lazily inflated data set is needed, not its bytes.
    if (m_pInflater && m_bHeaderOnlyMode)
    {
        const uint64_t limit = m_nFileSize - m_nBufferedBytes;
        m_nFileSize = m_nBufferedBytes + std::min(m_pInflater->CountRest(limit), limit);
        m_pInflater.reset();
    }
    if (m_nFileSize == 0 || from >= m_nFileSize) return 0;
    const uint64_t rest = m_nFileSize - from;
    // Native frames fill the rest of the file (a short last one counts); an encapsulated frame takes
    // at least one 8-byte item.
    if (IsUncompressed() && !IsMPEG())
    {
        const uint64_t frameSize = ReadFrameSize();
        return frameSize ? int64_t((rest + frameSize - 1) / frameSize) : -1;
    }
    return int64_t(rest / 8);
}

bool CDicomHeader::SetTagData(FILE*, CDicomTag* element, bool topLevel)
{
    element->SetOffset(Position());
    const uint64_t length = element->GetDataSize();
    auto* pixel = topLevel ? dynamic_cast<CDicomTag7FE0*>(element) : nullptr;
    // Pixel data without a usable pixel description (no rows, columns or bits) cannot be
    // split into frames; it is kept as one plain value rather than failing the whole read.
    if (pixel && (m_nRows <= 0 || m_nColumns <= 0 || m_nBitsAllocated <= 0)) pixel = nullptr;
    // Frames come from the value's own bytes. A short last frame is kept, zero-filled, only when
    // at least half of it is there: a header could otherwise make a few bytes of data allocate a
    // frame of gigabytes. Data that holds no frame under this rule stays one plain value.
    uint64_t frameSize = 0, present = 0, available = 0;
    if (pixel)
    {
        frameSize = ReadFrameSize();
        available = std::min(length, m_nFileSize > Position() ? m_nFileSize - Position() : 0);
        if (frameSize && frameSize <= 0xFFFFFFFFull)
            present = available / frameSize + ((available % frameSize) * 2 >= frameSize ? 1 : 0);
        if (present == 0) pixel = nullptr;
    }
    if (!pixel)
    {
        if (!Ensure(length)) return false;
        if (!element->CopyData(Here(), (unsigned int)length))
        {
            for (CDicomTag* e : *this)
                delete e;
            clear();
            return false;
        }
        if (IsBigEndian())
            if (const unsigned int unit =
                    topLevel ? ByteOrderUnit(element) : CDicomVR::GetByteOrderUnit(element->GetVR()))
                SwapEndianUnits(element->GetData(), length, unit);
        return true;
    }

    // Native pixel data is split into frames, only as many as its bytes hold: a declared count
    // beyond them makes no records.
    const uint64_t frames =
        m_bPreviewMode ? 1 : std::min<uint64_t>(uint64_t(std::max<int32_t>(m_nFrames, 1)), present);
    const uint64_t total = frames * frameSize;
    const uint64_t needed = std::min(available, total);
    // Big-endian samples are swapped whole: an odd frame total still takes its last byte from the
    // unit that holds the pad byte.
    const unsigned int unit = IsBigEndian() ? ByteOrderUnit(element) : 0;
    const bool swapWords = unit > 1;
    const uint64_t padded = swapWords ? (needed + unit - 1) / unit * unit : needed;
    const uint64_t span = swapWords ? std::min(padded, available) : needed;
    if (!Ensure(span)) return false;
    std::vector<unsigned char> swapped;
    const unsigned char* source = Here();
    // Whole frames of a whole-file buffer may be lent: that buffer never moves while the read goes on.
    const bool lend = m_bLendNativeFrames && !swapWords && !m_vReadBuffer.empty() && m_nWindowBase == 0 &&
                      m_pReadData == m_vReadBuffer.data() && m_nBufferedBytes == m_vReadBuffer.size() &&
                      m_nBufferedBytes == m_nFileSize;
    if (swapWords)
    {
        swapped.assign(source, source + span);
        SwapEndianUnits(swapped.data(), span, unit);
        source = swapped.data();
    }
    for (uint64_t f = 0; f < frames; ++f)
    {
        if (lend && (f + 1) * frameSize <= needed)
        {
            pixel->AddLentFrame(source + f * frameSize, (unsigned int)frameSize);
            continue;
        }
        auto* frame = static_cast<unsigned char*>(LargeBlockCache::Take(size_t(frameSize)));
        if (!frame)
        {
            for (CDicomTag* e : *this)
                delete e;
            clear();
            return false;
        }
        const uint64_t from = f * frameSize;
        const uint64_t copied = from < needed ? std::min(frameSize, needed - from) : 0;
        if (copied) std::memcpy(frame, source + from, size_t(copied));
        if (copied < frameSize) std::memset(frame + copied, 0, size_t(frameSize - copied));
        pixel->AddFrame(frame, (unsigned int)frameSize);
    }
    // Bytes after the frames stay with them, so that the value is written back as it was read; the
    // pad byte of odd frame data alone is the writer's to add again.
    if (!m_bPreviewMode && !swapWords && available > total && !(available - total == 1 && (total & 1)))
        pixel->SetTrailingBytes(Here() + total, size_t(available - total));
    return true;
}

unsigned char* CDicomHeader::NativeFrameDestination(uint64_t, uint64_t)
{
    return nullptr;
}

void CDicomHeader::NativeFrameBandRead(const unsigned char*, uint64_t, uint64_t) {}

bool CDicomHeader::ReadsFramesDirect(uint64_t length)
{
    const uint64_t at = Position();
    if (!m_bLendNativeFrames || !m_pReadFile || m_pInflater || m_bProbeMode || m_bPreviewMode ||
        m_bTolerantMode || m_bReadError || IsBigEndian() || !IsUncompressed() || IsMPEG() || length == 0 ||
        m_pReadData != m_vReadBuffer.data() || at > m_nFileSize || length > m_nFileSize - at ||
        at + length <= m_nBufferedBytes)
        return false;
    // Only pixel data that splits into frames, as SetTagData splits it, and frames large enough to be
    // worth a read of their own: small ones come through the buffer, many in one read.
    if (m_nRows <= 0 || m_nColumns <= 0 || m_nBitsAllocated <= 0) return false;
    const uint64_t frameSize = ReadFrameSize();
    return frameSize >= kDirectFrameSmallest && frameSize <= 0xFFFFFFFFull &&
           length / frameSize + ((length % frameSize) * 2 >= frameSize ? 1 : 0) > 0;
}

bool CDicomHeader::ReadFramesDirect(CDicomTag7FE0* pixel, uint64_t length)
{
    const uint64_t start = Position();
    pixel->SetOffset(start);
    const uint64_t frameSize = ReadFrameSize();
    const uint64_t present = length / frameSize + ((length % frameSize) * 2 >= frameSize ? 1 : 0);
    const uint64_t frames = std::min<uint64_t>(uint64_t(std::max<int32_t>(m_nFrames, 1)), present);
    const uint64_t total = frames * frameSize;
    const uint64_t needed = std::min(length, total);
    // The bytes of the value that the buffer holds already are taken from it, the rest from the file.
    const uint64_t buffered = m_nBufferedBytes > start ? m_nBufferedBytes - start : 0;
    // Frames follow one another in the file: the stream is placed once, so that small frames are read
    // through its own buffer rather than a seek and a read each.
    uint64_t placed = UINT64_MAX;
    auto fill = [&](unsigned char* to, uint64_t from, uint64_t count)
    {
        const uint64_t held = from < buffered ? std::min(count, buffered - from) : 0;
        if (held) std::memcpy(to, At(start + from), size_t(held));
        if (held == count) return true;
        const uint64_t at = start + from + held;
        if ((placed != at && fseeko(m_pReadFile, off_t(at), SEEK_SET) != 0) ||
            std::fread(to + held, 1, size_t(count - held), m_pReadFile) != count - held)
        {
            m_bReadError = true;
            return false;
        }
        placed = start + from + count;
        return true;
    };
    for (uint64_t f = 0; f < frames; ++f)
    {
        // A user's cancel is looked at between frames: a large value is many of them.
        if (CancelRequested(true)) return false;
        const uint64_t from = f * frameSize;
        const uint64_t copied = from < needed ? std::min(frameSize, needed - from) : 0;
        unsigned char* lent = copied == frameSize ? NativeFrameDestination(f, frameSize) : nullptr;
        auto* frame = lent ? lent : static_cast<unsigned char*>(LargeBlockCache::Take(size_t(frameSize)));
        if (!frame) return false;
        // Lent memory is read band by band, each told to its owner while it is still in the cache.
        const uint64_t band = lent ? kDirectFrameBand : std::max<uint64_t>(copied, 1);
        for (uint64_t at = 0; at < copied; at += band)
        {
            const uint64_t count = std::min(band, copied - at);
            if (!fill(frame + at, from + at, count))
            {
                if (!lent) LargeBlockCache::Give(frame);
                return false;
            }
            if (lent) NativeFrameBandRead(frame, at, count);
        }
        if (copied < frameSize) std::memset(frame + copied, 0, size_t(frameSize - copied));
        if (lent)
            pixel->AddLentFrame(frame, (unsigned int)frameSize);
        else
            pixel->AddFrame(frame, (unsigned int)frameSize);
    }
    // Bytes after the frames stay with them, as SetTagData keeps them.
    if (length > total && !(length - total == 1 && (total & 1)))
    {
        if (!SkipTo(start + total) || !Ensure(length - total)) return false;
        pixel->SetTrailingBytes(Here(), size_t(length - total));
    }
    return SkipTo(start + length);
}

// ---------------------------------------------------------------- sequences

bool CDicomHeader::TestTags(FILE*, unsigned short group, unsigned short element)
{
    if (!Ensure(4)) return false;
    uint16_t g = 0, e = 0;
    return m_clReader.PeekU16(g, 0) && m_clReader.PeekU16(e, 2) && g == group && e == element;
}

bool CDicomHeader::ReadInt(FILE*, unsigned int& value)
{
    uint32_t v = 0;
    if (!Ensure(4) || !m_clReader.ReadU32(v, "item length")) return false;
    value = v;
    return true;
}

bool CDicomHeader::ReadSequenceItemStart(FILE*, unsigned short& group, unsigned short& element)
{
    return ReadTagNumbers(group, element) && group == 0xFFFE && element == 0xE000;
}

bool CDicomHeader::ReadSequenceDelimiter(FILE* file)
{
    unsigned short group = 0, element = 0;
    unsigned int length = 1;
    return ReadTagNumbers(group, element) && group == 0xFFFE && element == 0xE0DD && ReadInt(file, length) &&
           length == 0;
}

bool CDicomHeader::ReadSequenceItemDelimiter(FILE* file)
{
    unsigned short group = 0, element = 0;
    unsigned int length = 1;
    return ReadTagNumbers(group, element) && group == 0xFFFE && element == 0xE00D && ReadInt(file, length) &&
           length == 0;
}

uint64_t CDicomHeader::CalculateSequenceItemSize(CDicomTag* element)
{
    if (!element) return 0;
    if (!element->IsItem()) return CalculateTagSize(element);
    uint64_t size = 8;
    for (CDicomTag* child : element->GetSQSubTag())
        size += CalculateTagSize(child);
    if (element->IsUndefinedLength())
        size += 8;
    else
        element->SetLongSize((unsigned int)(size - 8));
    return size;
}

bool CDicomHeader::ParseSequence(FILE* file, CDicomTag* sequence)
{
    if (m_nDepth >= kMaxSequenceDepth) return false;
    struct DepthGuard
    {
        int& depth;
        explicit DepthGuard(int& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    } guard(m_nDepth);

    sequence->SetOffset(Position());
    const CStringA vr = sequence->GetVR();
    if (sequence->IsUndefinedLength())
    {
        while (true)
        {
            if (TestTags(file, 0xFFFE, 0xE0DD)) return ReadSequenceDelimiter(file);
            unsigned short group = 0, element = 0;
            if (!ReadSequenceItemStart(file, group, element)) return false;
            unsigned int length = 0;
            if (!ReadInt(file, length)) return false;
            CDicomTag* item = new CDicomTag(group, element);
            item->SetShortSize(0);
            item->SetLongSize(length);
            item->SetOffset(Position());
            bool ok = true;
            if (vr.Compare("OB") == 0)
            {
                // Encapsulated data outside (7FE0,0010): each item is a raw fragment.
                item->SetVR("OB");
                ok = length != kUndefinedLength && Ensure(length) &&
                     (length == 0 || SetTagData(file, item, false)) && m_clReader.Skip(length);
            }
            else if (vr.Compare("UN") == 0)
            {
                const bool wasExplicit = m_bExplicitVRFile;
                m_bExplicitVRFile = false;
                ok = ParseSequenceItem(file, item);
                m_bExplicitVRFile = wasExplicit;
            }
            else
                ok = ParseSequenceItem(file, item);
            sequence->InsertTag(item);
            if (!ok) return false;
        }
    }

    const uint64_t length = sequence->GetDataSize();
    const uint64_t start = Position();
    if (!DataHolds(start, length, sequence)) return false;
    while (Position() - start < length)
    {
        unsigned short group = 0, element = 0;
        if (!ReadSequenceItemStart(file, group, element)) return false;
        unsigned int itemLength = 0;
        if (!ReadInt(file, itemLength)) return false;
        // A last item that claims bytes beyond the end of the data (an editor removed elements
        // without fixing its length) ends with its sequence, as other readers take it; it keeps the
        // length it states, and a write gives it its true one. Claimed bytes that exist belong to
        // what follows: such an item still fails the sequence.
        const unsigned int statedLength = itemLength;
        if (itemLength != kUndefinedLength && Position() + itemLength > start + length &&
            !DataHolds(Position(), itemLength))
            itemLength = (unsigned int)(start + length - Position());
        CDicomTag* item = new CDicomTag(group, element);
        item->SetShortSize(0);
        item->SetLongSize(itemLength);
        item->SetOffset(Position());
        const bool ok = itemLength == 0 || ParseSequenceItem(file, item);
        item->SetLongSize(statedLength);
        sequence->InsertTag(item);
        if (!ok) return false;
    }
    // Items that run past the sequence's length fail it.
    return Position() - start == length;
}

bool CDicomHeader::ParseSequenceItem(FILE* file, CDicomTag* item)
{
    const unsigned int itemLength = item->GetLongSize();
    if (itemLength == 0) return true;
    const bool undefined = itemLength == kUndefinedLength;
    const uint64_t start = Position();
    if (!undefined && !DataHolds(start, itemLength, item)) return false;
    const uint64_t end = start + itemLength;

    while (undefined || Position() < end)
    {
        if (undefined)
        {
            if (TestTags(file, 0xFFFE, 0xE00D))
            {
                if (!ReadSequenceItemDelimiter(file)) return false;
                m_nParseEnd = Position();
                return true;
            }
            m_nParseEnd = Position();
        }
        unsigned short group = 0, element = 0;
        if (!ReadTagNumbers(group, element)) return false;
        CDicomTag* tag = m_bExplicitVRFile ? new CDicomTag(group, element, CDicomTag::VRFromFile::Next)
                                           : new CDicomTag(group, element);
        if (!ReadVRAndSizes(file, tag))
        {
            delete tag;
            return false;
        }
        if (group == 0x7FE0 && element == 0x0010 && tag->IsUndefinedLength())
        {
            if (!ParseImageSequence(file, tag))
            {
                delete tag;
                return false;
            }
            item->InsertTag(tag);
            if (AtEndOfFile())
            {
                m_nParseEnd = Position();
                return true;
            }
            continue;
        }
        if (IsSequenceLike(tag))
        {
            const bool ok = ParseSequence(file, tag);
            item->InsertTag(tag);
            if (!ok) return false;
            if (AtEndOfFile()) return true;
            continue;
        }
        const uint64_t length = tag->GetDataSize();
        if (!tag->IsUndefinedLength() && DefersValue(tag, length))
        {
            if (!DeferValue(tag, length))
            {
                delete tag;
                return false;
            }
            item->InsertTag(tag);
            continue;
        }
        if (tag->IsUndefinedLength() || !Ensure(length) || (length && !SetTagData(file, tag, false)))
        {
            delete tag;
            return false;
        }
        item->InsertTag(tag);
        m_clReader.Skip(size_t(length));
    }
    if (Position() != end) return false;
    m_nParseEnd = Position();
    return true;
}

bool CDicomHeader::ParseImageSequence(FILE* file, CDicomTag* pixelData)
{
    pixelData->SetOffset(Position());
    return ParseImageHeaderItem(file, pixelData) && ParseImageBodyItem(file, pixelData);
}

CDicomTag* CDicomHeader::ReadFragment(FILE* file, unsigned short group, unsigned short element,
                                      unsigned int length)
{
    auto* item = new CDicomTag(group, element);
    item->SetShortSize(0);
    item->SetLongSize(length);
    if (length && !SetTagData(file, item, false))
    {
        delete item;
        return nullptr;
    }
    return item;
}

bool CDicomHeader::ParseImageHeaderItem(FILE* file, CDicomTag* pixelData)
{
    unsigned short group = 0, element = 0;
    unsigned int length = 0;
    if (!ReadSequenceItemStart(file, group, element) || !ReadInt(file, length) || !Ensure(length))
        return false;
    CDicomTag* item = ReadFragment(file, group, element, length);
    if (!item) return false;
    item->SetOffset(Position());
    pixelData->InsertTag(item);
    return m_clReader.Skip(length);
}

bool CDicomHeader::ParseImageBodyItem(FILE* file, CDicomTag* pixelData)
{
    const bool undefined = pixelData->IsUndefinedLength();
    uint64_t total = 0;
    if (!undefined)
        for (CDicomTag* child : pixelData->GetSQSubTag())
            total += 8 + uint64_t(child->GetLongSize());
    const uint64_t declared = pixelData->GetDataSize();
    while (undefined || total < declared)
    {
        unsigned short group = 0, element = 0;
        unsigned int length = 0;
        if (!ReadTagNumbers(group, element)) return false;
        if (undefined && group == 0xFFFE && element == 0xE0DD) return ReadInt(file, length) && length == 0;
        if (group != 0xFFFE || element != 0xE000 || !ReadInt(file, length) || !Ensure(length)) return false;
        CDicomTag* fragment = ReadFragment(file, group, element, length);
        if (!fragment) return false;
        pixelData->InsertTag(fragment);
        m_clReader.Skip(length);
        total += 8 + uint64_t(length);
        if (undefined && (m_bPreviewMode || AtEndOfFile())) return true;
    }
    return total == declared;
}

// ---------------------------------------------------------------- read operations

namespace
{
// The path a read of a named file may leave values in, for the one read.
struct SourcePathScope
{
    CStringA& held;
    SourcePathScope(CStringA& member, const CStringA& path) : held(member) { held = path; }
    ~SourcePathScope() { held.Empty(); }
};
} // namespace

template <class Read> bool CDicomHeader::ReadOpened(CStringA path, bool namePath, Read read)
{
    FILE* file = OpenToRead(path);
    if (!file)
    {
        Clear();
        return false;
    }
    bool ok = false;
    {
        // The reads that may leave values in the file take them from this path.
        const SourcePathScope scope(m_strSourcePath, path);
        ok = read(file);
    }
    std::fclose(file);
    if (namePath) CreatePathStrings(path);
    return ok;
}

bool CDicomHeader::FinishFullRead()
{
    // Frames lent from the buffer keep it alive past the read.
    if (auto* pixels = dynamic_cast<CDicomTag7FE0*>(GetTag(0x7FE0, 0x0010)))
        if (pixels->HasLentFrames()) m_vLendingBuffer.swap(m_vReadBuffer);
    EndRead();
    // A preview holds one frame of many: the file, not the data read, bounds the count.
    SetPixelModule(*this, m_bPreviewMode ? m_nFileFrameBound : -1);
    if (IsPaletteColor() && !FillPalettes(*this)) return false;
    if (IsUSModality()) m_clUSRegions.Create(this);
    CalculateMemRequired();
    return true;
}


bool CDicomHeader::ReadFile(CStringA path, bool inMemory)
{
    return ReadOpened(path, true, [&](FILE* file) { return ReadFile(file, inMemory); });
}

bool CDicomHeader::ReadFile(FILE* file, bool inMemory)
{
    Clear();
    // A file that may hold a value to leave where it is is read as far as the parse goes, not whole; a
    // deflated one is inflated as it goes, so that such a value is let by rather than held.
    struct stat st
    {
    };
    const bool deferring = !m_strSourcePath.IsEmpty();
    const uint64_t budget = OneTaskMemoryBudget();
    const bool regular = file && fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode);
    const bool large = regular && uint64_t(st.st_size) > DeferredValue::Limit(budget);
    // Native frames about to become images go from the file straight into them: the file is read in
    // part, so that they never pass through the read buffer.
    const bool direct = regular && m_bLendNativeFrames;
    if (!file || !StartRead(file, !(deferring && large) && !direct, kFirstBlock, budget))
    {
        Clear();
        return false;
    }
    // Read in part only for the frames' sake, the buffer takes the file's size at once, as a whole read
    // would, though it fills only as the parse goes: growing it never holds two copies of what it read.
    if (direct && !(deferring && large) && m_vReadBuffer.capacity() < m_nFileSize)
    {
        m_vReadBuffer.reserve(size_t(m_nFileSize));
        RebindWindow();
    }
    if (deferring)
    {
        StartDeferring(file, m_strSourcePath);
        m_bLazyInflation = m_pDeferSource != nullptr;
    }
    (void)inMemory; // the file is parsed from memory: one read (or a window), then bounded parsing
    if (!ParseFile(file) || size() < 6 || !FinishFullRead())
    {
        Clear();
        return false;
    }
    return true;
}

bool CDicomHeader::ReadFile(unsigned char* data, unsigned long size)
{
    Clear();
    if (!data || !StartRead(data, size))
    {
        Clear();
        return false;
    }
    if (!ParseFile(nullptr) || this->size() < 6 || !FinishFullRead())
    {
        Clear();
        return false;
    }
    m_nFileSize = 0;
    return true;
}

bool CDicomHeader::ReadHeader(CStringA path, bool buffered, HeaderFrames frames, HeaderEnd end)
{
    const bool ok =
        ReadOpened(path, true, [&](FILE* file) { return ReadHeader(file, buffered, frames, end); });
    if (ok)
    {
        if (CDicomTag* frames = GetTag(0x0028, 0x0008))
            m_nFrames = frames->AsciiToInteger();
        // A negative count counts nothing, as no count.
        if (!GetTag(0x0028, 0x0008) || m_nFrames < 0) m_nFrames = IsImageFile() ? 1 : 0;
        if (m_nFileFrameBound >= 0 && m_nFrames > m_nFileFrameBound)
            m_nFrames = int32_t(std::max<int64_t>(m_nFileFrameBound, 1));
    }
    return ok;
}

bool CDicomHeader::ReadHeader(FILE* file, bool buffered, HeaderFrames frames, HeaderEnd end)
{
    Clear();
    m_bHeaderOnlyMode = m_bLazyInflation = true;
    m_bStopAtPixelData = end == HeaderEnd::PixelData;
    const bool parsed = file && buffered && StartRead(file, false, kFirstBlock) &&
                        (StartDeferring(file, m_strSourcePath), true) && ParseFile(file) && size() >= 6;
    m_bStopAtPixelData = false;
    if (!parsed)
    {
        Clear();
        return false;
    }
    if (m_PixelDataLocation.found)
    {
        PixelDataLocation& at = m_PixelDataLocation;
        if (const struct stat* st = ReadStatOf(file)) at.file.Take(*st);
        if (at.encapsulated && at.length == 0xFFFFFFFFull && !at.deflated)
            ListFragments(file, at.valueOffset);
    }
    // The pixel data is not read: the bytes after the header bound the frames a header may declare.
    // A deflated data set is not inflated to its end for a count of one frame, which no bound lowers,
    // nor for a caller that takes the count as declared.
    SetPixelDescription(*this);
    if (m_pInflater && (frames == HeaderFrames::Declared || DeclaresOneFrameAtMost()))
        m_nFileFrameBound = -1;
    else
        m_nFileFrameBound = FramesTheFileCanHold(Position());
    if (m_pInflater) m_nFileSize = m_nBufferedBytes;
    EndRead();
    SetFileType();
    // The description above still holds: nothing read since then changed the list.
    SetPixelModuleAfterDescription(*this, m_nFileFrameBound);
    return true;
}

void CDicomHeader::ListFragments(FILE* file, uint64_t from)
{
    // Encapsulated data is always little-endian; only the items' 8-byte headers are read.
    constexpr size_t kMaxItems = 1u << 20;
    uint64_t at = from;
    while (m_PixelDataLocation.fragments.size() < kMaxItems)
    {
        unsigned char head[8];
        if (pread(fileno(file), head, sizeof head, off_t(at)) != ssize_t(sizeof head)) return;
        const unsigned group = head[0] | head[1] << 8, element = head[2] | head[3] << 8;
        const uint32_t length =
            uint32_t(head[4]) | uint32_t(head[5]) << 8 | uint32_t(head[6]) << 16 | uint32_t(head[7]) << 24;
        if (group == 0xFFFE && element == 0xE0DD)
        {
            m_PixelDataLocation.itemsComplete = length == 0;
            return;
        }
        if (group != 0xFFFE || element != 0xE000 || length == 0xFFFFFFFFu) return;
        const uint64_t end = at + 8 + uint64_t(length);
        if (end > m_PixelDataLocation.file.fileSize) return;
        m_PixelDataLocation.fragments.emplace_back(at + 8, length);
        at = end;
        if (at == m_PixelDataLocation.file.fileSize)
        {
            m_PixelDataLocation.itemsComplete = true;
            return;
        }
    }
}

bool CDicomHeader::IsPixelDataDeferred() const
{
    return m_PixelDataLocation.found && !GetTag(0x7FE0, 0x0010);
}

bool CDicomHeader::ReadDeferredPixelData()
{
    if (!IsPixelDataDeferred()) return true;
    const PixelDataLocation& at = m_PixelDataLocation;
    const CStringA path = m_strFullPath;
    m_strPixelDataProblem.Empty();
    struct stat st
    {
    };
    if (path.IsEmpty() || stat(path, &st) != 0)
    {
        m_strPixelDataProblem.Format("The file %s is no longer there, so its image cannot be read.",
                                     path.GetString());
        return false;
    }
    if (!at.file.Matches(st))
    {
        m_strPixelDataProblem.Format("The file %s changed on disc after it was opened: open it again to see "
                                     "its image.",
                                     path.GetString());
        return false;
    }
    // The offsets of a deflated data set lie in its inflated bytes, which are not kept.
    FILE* file = at.deflated ? nullptr : OpenToRead(path);
    if (!file)
    {
        m_strPixelDataProblem.Format("The image of %s could not be read.", path.GetString());
        return false;
    }
    // The parse goes on where the header stopped, in the encoding the elements were read in; the
    // elements already here, edited or not, stay as they are.
    const bool explicitVR = m_bExplicitVRFile, little = !IsBigEndian(), groupLength = HasGroupLength();
    const int32_t frames = m_nFrames;
    const bool headerOnly = m_bHeaderOnlyMode;
    m_bExplicitVRFile = at.explicitVR;
    SetLittleEndianFlag(at.littleEndian);
    m_bHeaderOnlyMode = false;
    // Only what follows the header is read: a window from the pixel data on.
    bool ok = StartRead(file, false, 0) && SkipTo(at.elementOffset);
    if (ok) StartDeferring(file, path);
    ok = ok && ParseDicomFile(file);
    EndRead();
    m_bHeaderOnlyMode = headerOnly;
    std::fclose(file);
    m_bExplicitVRFile = explicitVR;
    SetLittleEndianFlag(little);
    SetGroupLengthFlag(groupLength);
    m_nFrames = frames;
    const CDicomTag* pixels = GetTag(0x7FE0, 0x0010);
    ok = ok && pixels && pixels->GetOffset() == at.valueOffset;
    if (!ok)
    {
        if (pixels) RemoveTag(0x7FE0, 0x0010);
        m_strPixelDataProblem.Format("The image of %s could not be read.", path.GetString());
        return false;
    }
    CalculateMemRequired();
    return true;
}

bool CDicomHeader::DropDeferredPixelData()
{
    if (!m_PixelDataLocation.found || !LastIsPixelData()) return false;
    return RemoveTag(0x7FE0, 0x0010);
}

bool CDicomHeader::PreviewFile(CStringA path, bool buffered)
{
    return ReadOpened(path, true, [&](FILE* file) { return PreviewFile(file, buffered); });
}

bool CDicomHeader::PreviewFile(FILE* file, bool buffered)
{
    Clear();
    m_bPreviewMode = true;
    if (!file || !StartRead(file, !buffered, kFirstBlock) || (StartDeferring(file, m_strSourcePath), false) ||
        !ParseFile(file) || size() < 6 || !FinishFullRead())
    {
        Clear();
        return false;
    }
    m_bPreviewMode = true;
    return true;
}

bool CDicomHeader::IsDicomImage(CStringA path)
{
    CStringA upper = path;
    upper.MakeUpper();
    if (upper.Compare("DICOMDIR") == 0 || upper.Find("DICOMDIR.") >= 0) return false;
    return ReadOpened(path, false, [&](FILE* file) { return IsDicomImage(file); });
}

bool CDicomHeader::IsDicomImage(FILE* file)
{
    Clear();
    m_bHeaderOnlyMode = m_bProbeMode = true;
    bool ok = file && StartRead(file, false, kFirstBlock) && ParseFile(file);
    if (ok)
    {
        CDicomTag* modality = GetTag(0x0008, 0x0060);
        if (modality)
        {
            CStringA text = modality->DataToCString("ISO_IR 100");
            text.Trim();
            if (text.CompareNoCase("HD") == 0) ok = false;
        }
        CDicomTag* records = GetTag(0x0004, 0x1220);
        if (records &&
            (records->GetSQTagCount() > 0 || (records->GetDataSize() && !records->IsUndefinedLength())))
            ok = false;
    }
    Clear();
    return ok;
}

bool CDicomHeader::ReadDICOMDIR(CStringA path, CStringA const& password)
{
    return ReadOpened(path, true, [&](FILE* file) { return ReadDICOMDIR(file, password); });
}

bool CDicomHeader::ReadDICOMDIR(FILE* file, CStringA const& password)
{
    Clear();
    m_bHeaderOnlyMode = true;
    if (!file || !StartRead(file, true, 0) || m_nFileSize == 0)
    {
        Clear();
        return false;
    }
    bool ok = false;
    if (IsPasswordContainer(m_pReadData, (unsigned long)m_nBufferedBytes) && !password.IsEmpty())
    {
        CChar utf8 = CStringToUTF8(password);
        unsigned char* plain = nullptr;
        unsigned long plainSize = 0;
        if (utf8.Get())
        {
            DecryptFile(const_cast<unsigned char*>(m_pReadData), (unsigned long)m_nBufferedBytes, utf8.Get(),
                        plain, plainSize);
            // The converted copy of the password is ours to wipe.
            OPENSSL_cleanse(utf8.Get(), std::strlen(utf8.Get()));
        }
        if (plain && plainSize)
        {
            StartRead(plain, plainSize);
            ok = ParseFile(nullptr) && size() >= 6;
            EndRead();
            FreeDecryptedBuffer(plain, plainSize);
        }
    }
    else
        ok = ParseFile(file) && size() >= 6;
    EndRead();
    if (!ok)
    {
        Clear();
        return false;
    }
    if (GetTag(0x0004, 0x1200)) m_nFileType = FILETYPE_DICOMDIR;
    return true;
}

bool CDicomHeader::ReadFileChecker(CStringA path)
{
    return ReadOpened(path, true, [&](FILE* file) { return ReadFileChecker(file); });
}

bool CDicomHeader::ReadFileChecker(FILE* file)
{
    Clear();
    m_bTolerantMode = true;
    if (!file || !StartRead(file, true, 0))
    {
        Clear();
        return false;
    }
    const bool parsed = !CancelRequested(true) && ParseFileChecker(nullptr);
    // A cancelled read keeps nothing, not even what it could not parse; nor one stopped at its bound.
    if (m_strReadProblem == ReadCancelScope::kProblem || StoppedAtStructureBound(m_strReadProblem))
    {
        Clear();
        return false;
    }
    SettleImplicitVRs();
    if (parsed && size() >= 6)
    {
        m_bTolerantMode = true;
        if (!FinishFullRead())
        {
            Clear();
            return false;
        }
        m_bImplicitVR = !m_bExplicitVRFile;
        // Values kept unparsed make the read incomplete.
        return m_vUnparsedValues.empty();
    }
    AppendUnparsedRemainder();
    EndRead();
    return false;
}

void CDicomHeader::AppendUnparsedRemainder()
{
    if (m_nParseEnd >= m_nFileSize || !m_pReadData) return;
    // The remainder starts where the last complete element or item ended.
    const uint64_t from = std::max(std::min(m_nParseEnd, m_nBufferedBytes), m_nWindowBase);
    const uint64_t count = m_nBufferedBytes - from;
    auto* bytes = static_cast<unsigned char*>(std::malloc(count ? size_t(count) : 1));
    if (!bytes) return;
    std::memcpy(bytes, At(from), size_t(count));
    CDicomTag* rest = new CDicomTag(0xFFFF, 0xFFFF);
    rest->SetData(0, (unsigned int)std::min<uint64_t>(count, 0xFFFFFFFEull), bytes);
    rest->SetOffset(from);
    push_back(rest);
}

bool CDicomHeader::ParseFileChecker(FILE* file)
{
    ElementArena::Scope arena(ReadArena());
    if (!ReadDataSetStart(file)) return false;
    m_nParseEnd = Position();
    const uint64_t start = Position();
    const std::vector<CDicomTag*> before(begin(), end());
    const bool explicitFirst = m_bExplicitVRFile, littleFirst = !IsBigEndian();
    if (ParseDicomFile(file)) return true;
    // Stopped at a bound of this machine: what the first mode read stays, nothing more is tried.
    if (!m_strReadProblem.IsEmpty() || m_bDeflated) return false;
    const bool rewrite = DeclaredSyntaxIsUncompressed();
    RewindDataSet(start, before, !explicitFirst, littleFirst);
    if (ParseDicomFile(file))
    {
        if (rewrite) StoreTransferSyntax(explicitFirst ? kImplicitLittle : kExplicitLittle);
        return true;
    }
    // Neither mode read the whole data set: keep what the first mode reads.
    RewindDataSet(start, before, explicitFirst, littleFirst);
    return ParseDicomFile(file);
}

// ---------------------------------------------------------------- queries

bool CDicomHeader::IsImageFile()
{
    CDicomTag* pi = GetTag(0x0028, 0x0004);
    return pi && pi->GetDataSize() > 0 && !TrimmedAscii(pi).IsEmpty();
}

void CDicomHeader::SetFileType()
{
    CStringA name = m_strFileName;
    name.MakeUpper();
    auto hasValue = [this](unsigned short g, unsigned short e)
    {
        CDicomTag* t = GetTag(g, e);
        return t && (t->GetDataSize() > 0 || t->GetSQTagCount() > 0);
    };
    if (name.Compare("DICOMDIR") == 0 || name.Compare("DICOMDIR.OLD") == 0)
        m_nFileType = FILETYPE_DICOMDIR;
    else if (hasValue(0x0028, 0x0004))
        m_nFileType = FILETYPE_IMAGE;
    else if (hasValue(0x5400, 0x0100))
        m_nFileType = FILETYPE_WAVEFORM;
    else if (hasValue(0x0004, 0x1220))
        m_nFileType = FILETYPE_DICOMDIR;
    else
        m_nFileType = FILETYPE_IMAGE;
}

void CDicomHeader::CreatePathStrings(CStringA path)
{
    if (path.IsEmpty())
    {
        m_strFileName.Empty();
        m_strFolder.Empty();
        m_strFullPath.Empty();
        return;
    }
    m_strFolder = GetPathFromFullName(path);
    if (!m_strFolder.IsEmpty())
    {
        m_strFileName = GetFilenameFromFullName(path);
        m_strFullPath = path;
        return;
    }
    m_strFolder = GetCurrentDirectory();
    m_strFileName = path;
    // The working folder ends with "/" already; the name follows it directly.
    m_strFullPath = m_strFolder + m_strFileName;
}

void CDicomHeader::CalculateMemRequired()
{
    uint64_t bitsAllocated = uint64_t(std::max<int16_t>(m_nBitsAllocated, 0));
    if (m_nBitsAllocated == 16 && m_nBitsStored == 8) bitsAllocated = 8;
    const uint64_t bytesPerSample = bitsAllocated / 8;
    const uint64_t pixels = uint64_t(std::max(m_nColumns, 0)) * uint64_t(std::max(m_nRows, 0));
    uint64_t perFrame = pixels * bytesPerSample;
    CStringA pi = GetPhotometricInterpretation();
    pi.Trim();
    static const char* const kThree[] = {"RGB",     "HSV",    "YBR_FULL", "YBR_FULL_422", "YBR_PARTIAL_422",
                                         "YBR_ICT", "YBR_RCT"};
    static const char* const kFour[] = {"CMYK", "ARGB", "RGBA"};
    for (const char* p : kThree)
        if (pi.Compare(p) == 0) perFrame *= 3;
    for (const char* p : kFour)
        if (pi.Compare(p) == 0) perFrame *= 4;
    perFrame += pixels * 3;
    m_nMemRequired = perFrame * uint64_t(std::max(m_nFrames, 0)) + m_nFileSize;
}

bool CDicomHeader::ParseAspectRatio(double& ratio)
{
    ratio = 1.0;
    CDicomTag* tag = GetTag(0x0028, 0x0034);
    if (!tag || tag->GetDataSize() == 0) return false;
    CStringA text = tag->GetAsciiString();
    const int slash = text.Find('\\');
    if (slash > 0)
    {
        const double a = atof(text.Left(slash)), b = atof(text.Mid(slash + 1));
        if (a != 0 && b != 0 && a / b > 0.1 && a / b < 10) ratio = a / b;
    }
    return true;
}

void CDicomHeader::ValidateTag(CDicomTag* element)
{
    if (element) element->ValidateTag(nullptr);
}
