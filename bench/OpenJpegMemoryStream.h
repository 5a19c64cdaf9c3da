// An OpenJPEG input stream over a codestream held in memory, so a benchmark times decoding alone, and
// the plain decode of a grey codestream through it.
#pragma once

#include <openjpeg.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

// `Bytes` is any contiguous container of chars (std::string, std::vector<char>); it must outlive the
// stream. The caller destroys the stream with opj_stream_destroy.
template <class Bytes> class OpenJpegMemoryStream
{
  public:
    explicit OpenJpegMemoryStream(const Bytes& bytes) : m_bytes(bytes) {}

    opj_stream_t* Open()
    {
        opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
        opj_stream_set_read_function(stream, Read);
        opj_stream_set_skip_function(stream, Skip);
        opj_stream_set_seek_function(stream, Seek);
        opj_stream_set_user_data(stream, this, nullptr);
        opj_stream_set_user_data_length(stream, m_bytes.size());
        return stream;
    }

  private:
    static OPJ_SIZE_T Read(void* buffer, OPJ_SIZE_T bytes, void* user)
    {
        auto* r = static_cast<OpenJpegMemoryStream*>(user);
        if (r->m_at >= r->m_bytes.size()) return OPJ_SIZE_T(-1);
        const size_t n = std::min<size_t>(bytes, r->m_bytes.size() - r->m_at);
        std::memcpy(buffer, r->m_bytes.data() + r->m_at, n);
        r->m_at += n;
        return n;
    }
    static OPJ_OFF_T Skip(OPJ_OFF_T bytes, void* user)
    {
        auto* r = static_cast<OpenJpegMemoryStream*>(user);
        const size_t n = std::min<size_t>(size_t(bytes), r->m_bytes.size() - r->m_at);
        r->m_at += n;
        return OPJ_OFF_T(n);
    }
    static OPJ_BOOL Seek(OPJ_OFF_T to, void* user)
    {
        auto* r = static_cast<OpenJpegMemoryStream*>(user);
        if (to < 0 || size_t(to) > r->m_bytes.size()) return OPJ_FALSE;
        r->m_at = size_t(to);
        return OPJ_TRUE;
    }

    const Bytes& m_bytes;
    size_t m_at = 0;
};

// OpenJPEG as its documentation shows it, on the calling thread: a codestream of one component of
// side x side samples decoded, the samples narrowed to 16 bits into `out` (side * side of them);
// false when the stream is not one.
template <class Bytes> bool DecodeGreyCodestream(const Bytes& bytes, size_t side, uint16_t* out)
{
    opj_codec_t* codec = opj_create_decompress(OPJ_CODEC_J2K);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    bool ok = opj_setup_decoder(codec, &parameters);
    opj_codec_set_threads(codec, 0);
    OpenJpegMemoryStream<Bytes> reader(bytes);
    opj_stream_t* stream = reader.Open();
    opj_image_t* image = nullptr;
    ok = ok && opj_read_header(stream, codec, &image) && opj_decode(codec, stream, image) &&
         opj_end_decompress(codec, stream) && image->numcomps == 1 && image->comps[0].w == side &&
         image->comps[0].h == side;
    if (ok)
    {
        const OPJ_INT32* data = image->comps[0].data;
        for (size_t k = 0; k < side * side; ++k)
            out[k] = uint16_t(data[k]);
    }
    if (image) opj_image_destroy(image);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    return ok;
}
