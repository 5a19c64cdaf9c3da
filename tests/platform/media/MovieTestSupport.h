// Movies as ffmpeg makes and reads them, the oracle of every movie test: test-pattern movies made by
// ffmpeg, what ffprobe reads of a movie's video track and ffmpeg's own decoding of its frames.
#pragma once

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace movietest
{
// The encoder options of an H.264 movie every player takes.
inline const std::vector<std::string> kH264 = {"-c:v", "libx264", "-pix_fmt", "yuv420p"};

// A movie of `frames` frames of ffmpeg's lavfi `source` (a test pattern by default), encoded with
// `codec`; the container follows the name's extension.
inline void MakeMovie(const std::string& path, int frames, const std::vector<std::string>& codec = kH264,
                      const std::string& source = "testsrc=rate=25:size=160x120")
{
    std::vector<std::string> argv = {"ffmpeg", "-v", "error", "-y",        "-f",
                                     "lavfi",  "-i", source,  "-frames:v", std::to_string(frames)};
    argv.insert(argv.end(), codec.begin(), codec.end());
    argv.push_back(path);
    const testsupport::CommandResult r = testsupport::Run(argv);
    ASSERT_EQ(r.exitCode, 0) << r.err;
}

// What ffprobe reads of the first video track, with every frame decoded: each frame's presentation time
// in milliseconds in showing order, and the track's and container's entries by name (codec_name, width,
// height, pix_fmt, avg_frame_rate, r_frame_rate, nb_read_frames, bit_rate, format_name, duration).
struct MovieProbe
{
    std::vector<long> ptsMs;
    std::map<std::string, std::string> values;

    // The entry, or empty when ffprobe gave none.
    std::string Text(const std::string& key) const
    {
        const auto it = values.find(key);
        return it == values.end() ? std::string() : it->second;
    }
    // The entry as a number, or -1 when ffprobe gave none.
    double Number(const std::string& key) const
    {
        const auto it = values.find(key);
        return it == values.end() ? -1 : std::strtod(it->second.c_str(), nullptr);
    }
    // "WIDTHxHEIGHT".
    std::string Size() const { return Text("width") + "x" + Text("height"); }
};

inline MovieProbe ProbeMovie(const std::string& path)
{
    const testsupport::CommandResult r = testsupport::Run(
        {"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_frames", "-show_entries",
         "frame=pts_time:stream=codec_name,width,height,pix_fmt,avg_frame_rate,r_frame_rate,nb_read_frames,"
         "bit_rate:format=format_name,duration",
         "-of", "default=noprint_wrappers=1", path});
    MovieProbe probe;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
    {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "pts_time")
            probe.ptsMs.push_back(std::lround(std::strtod(value.c_str(), nullptr) * 1000));
        else
            probe.values[key] = value;
    }
    return probe;
}

// ffmpeg's own decoding of the movie's frames, one after another, as raw pixels of `pixFmt` (gray,
// rgb24...); `options` go between the input and the output (a filter, a frame count).
inline std::string DecodedFrames(const std::string& path, const std::string& pixFmt,
                                 const std::vector<std::string>& options = {})
{
    std::vector<std::string> argv = {"ffmpeg", "-v", "error", "-i", path};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {"-f", "rawvideo", "-pix_fmt", pixFmt, "-"});
    return testsupport::Run(argv).out;
}
} // namespace movietest
