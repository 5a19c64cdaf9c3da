// The decoder the viewer installs in the core for video pixel data (MPEG-2, H.264, HEVC), read through
// libavcodec frame by frame as the views ask for them.
#pragma once

// Installed at start-up, before any file is read.
void InstallVideoFrameDecoder();
