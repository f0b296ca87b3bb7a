// The GIF recordings through cgif rather than giflib: the same frames (each with the
// registers as its own colour table, looping for ever) and delays, decoded to the same
// pixels, by an LZW coder that takes half the time (bench/recording_bench.cpp). The program
// records with it when built with CHROMASWIRLER_GIF_CGIF, on where cgif is found; giflib's
// writer (gif_writer.h) stays for the builds without it.
#pragma once

#include <memory>
#include <string>

#include "export/frame_encoder.h"
#include "export/gif_writer.h"

namespace cs {

bool CgifAvailable();

// Nothing, with the reason in `error`, if this build has no cgif.
std::unique_ptr<FrameEncoder> MakeCgifEncoder(ByteSink sink, GifShape shape, std::string& error);

}  // namespace cs
