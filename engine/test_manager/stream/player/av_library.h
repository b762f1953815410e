#pragma once

#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/mathematics.h>
#include <libswscale/swscale.h>
}

#include "test_manager/stream/readers/error.h"

// The decoding libraries pull about a hundred more into the process: mapped with
// the engine they cost every start of the program a quarter of a second, for the
// stream tests alone. They are opened on the first use instead.
namespace korvi::stream {

// Each function the player calls, by the library that holds it.
#define KORVI_AV_FUNCTIONS(X)                                                                                          \
    X(avutil, av_frame_alloc)                                                                                          \
    X(avutil, av_frame_free)                                                                                           \
    X(avutil, av_frame_unref)                                                                                          \
    X(avutil, av_image_get_buffer_size)                                                                                \
    X(avutil, av_rescale_q)                                                                                            \
    X(avutil, av_strerror)                                                                                             \
    X(avcodec, av_packet_alloc)                                                                                        \
    X(avcodec, av_packet_free)                                                                                         \
    X(avcodec, av_packet_unref)                                                                                        \
    X(avcodec, avcodec_alloc_context3)                                                                                 \
    X(avcodec, avcodec_find_decoder)                                                                                   \
    X(avcodec, avcodec_free_context)                                                                                   \
    X(avcodec, avcodec_open2)                                                                                          \
    X(avcodec, avcodec_parameters_to_context)                                                                          \
    X(avcodec, avcodec_receive_frame)                                                                                  \
    X(avcodec, avcodec_send_packet)                                                                                    \
    X(avformat, av_find_best_stream)                                                                                   \
    X(avformat, av_probe_input_buffer2)                                                                                \
    X(avformat, av_read_frame)                                                                                         \
    X(avformat, avformat_alloc_context)                                                                                \
    X(avformat, avformat_close_input)                                                                                  \
    X(avformat, avformat_find_stream_info)                                                                             \
    X(avformat, avformat_open_input)                                                                                   \
    X(avformat, avio_size)                                                                                             \
    X(swscale, sws_freeContext)                                                                                        \
    X(swscale, sws_getContext)                                                                                         \
    X(swscale, sws_scale)

struct AvLibrary {
#define KORVI_AV_FIELD(library, name) decltype(&::name) name = nullptr;
    KORVI_AV_FUNCTIONS(KORVI_AV_FIELD)
#undef KORVI_AV_FIELD
};

// The file of each library, found by the dynamic loader as a linked one would be.
struct AvLibraryFiles {
    std::string avutil;
    std::string avcodec;
    std::string avformat;
    std::string swscale;
};

// The files of the versions whose headers the player is built with.
AvLibraryFiles const& builtAvLibraryFiles();

// Opens the libraries and finds every function; the error names what is missing.
// What was opened stays open: a worker let go may still run in it.
Result<AvLibrary> loadAvLibrary(AvLibraryFiles const& files);

// The built libraries, opened once on the first call from any thread; every later
// call answers the same.
Result<AvLibrary> const& avLibrary();

// The opened libraries, for the code a play reaches once openInput, which reports a
// failed opening as its error, succeeded. Anywhere else a failed opening throws.
AvLibrary const& av();

}  // namespace korvi::stream
