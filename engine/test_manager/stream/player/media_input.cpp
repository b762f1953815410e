#include <string>
#include <string_view>

#include <fmt/format.h>

#include "test_manager/stream/player/av_error.h"
#include "test_manager/stream/player/av_library.h"
#include "test_manager/stream/player/frame_queue.h"
#include "test_manager/stream/player/media_pipeline.h"
#include "test_manager/stream/player/packet_queue.h"

namespace korvi::stream {
namespace {

int interruptInput(void* opaque) {
    auto* callbacks = static_cast<PacketQueue::InputCallbacks*>(opaque);
    if (callbacks->heard)
        callbacks->heard->store(callbacks->resourceBytesRead());
    return callbacks->open.stop_requested() || callbacks->play.stop_requested() ? 1 : 0;
}

// A manifest is a document that lists other resources: FFmpeg reads it whole and
// builds every entry without asking whether to stop.
bool isManifest(AVInputFormat const* format) {
    if (!format)
        return false;
    std::string_view const name = format->name;
    return name == "dash" || name == "hls";
}

// The callbacks of the input this thread is opening. FFmpeg reads a manifest whole
// inside avformat_open_input, on the thread that calls it.
thread_local PacketQueue::InputCallbacks* openingInput = nullptr;

// A manifest's read function while its length is unknown: FFmpeg's own, until the
// bytes read pass the limit.
int readCountedManifest(void* opaque, std::uint8_t* buffer, int size) {
    auto& callbacks = *openingInput;
    int const read = callbacks.manifestRead(opaque, buffer, size);
    if (read <= 0)
        return read;
    callbacks.manifestBytesRead += read;
    if (callbacks.manifestBytesRead <= kManifestLimitBytes)
        return read;
    callbacks.refusedManifestBytes = callbacks.manifestBytesRead;
    return AVERROR(EFBIG);
}

// Opens what FFmpeg asks for, each resource counted until it is closed; the first
// resource is the input itself, and when it is a manifest larger than anyone serves,
// it is closed before FFmpeg reads it, or, when it comes without its length, cut off
// as soon as it is read past the limit.
int openResource(AVFormatContext* context, AVIOContext** resource, char const* url, int flags, AVDictionary** options) {
    auto* callbacks = static_cast<PacketQueue::InputCallbacks*>(context->opaque);
    int const code = callbacks->defaultOpen(context, resource, url, flags, options);
    if (code < 0)
        return code;
    callbacks->openResources.push_back(*resource);
    if (callbacks->inputOpened)
        return code;
    callbacks->inputOpened = true;
    // The probe's bytes stay in the resource's buffer for FFmpeg's own probe.
    AVInputFormat const* format = nullptr;
    auto const probeSize = static_cast<unsigned>(context->format_probesize);
    if (av().av_probe_input_buffer2(*resource, &format, url, context, 0, probeSize) < 0 || !isManifest(format))
        return code;
    std::int64_t const size = av().avio_size(*resource);
    if (size < 0) {
        // What the probe has fetched counts too.
        callbacks->manifestBytesRead = (*resource)->pos;
        callbacks->manifestRead = (*resource)->read_packet;
        (*resource)->read_packet = readCountedManifest;
        return code;
    }
    if (size <= kManifestLimitBytes)
        return code;
    callbacks->refusedManifestBytes = size;
    std::erase(callbacks->openResources, *resource);
    callbacks->defaultClose(context, *resource);
    *resource = nullptr;
    return AVERROR(EFBIG);
}

// A resource the input is done with keeps counting in what the input read, also one
// that a demuxer opened without asking (this FFmpeg's DASH segments).
int closeResource(AVFormatContext* context, AVIOContext* resource) {
    auto* callbacks = static_cast<PacketQueue::InputCallbacks*>(context->opaque);
    if (resource) {
        std::erase(callbacks->openResources, resource);
        callbacks->closedResourceBytes += resource->bytes_read;
    }
    return callbacks->defaultClose(context, resource);
}

// Only the chosen stream is demultiplexed: the others are not fetched at all where the
// input can leave them out (a manifest's other representations).
void discardOtherStreams(AVFormatContext& input, int kept) {
    for (unsigned i = 0; i < input.nb_streams; ++i)
        if (static_cast<int>(i) != kept)
            input.streams[i]->discard = AVDISCARD_ALL;
}

constexpr AVRational kMicroseconds{1, 1000000};

}  // namespace

MediaResult openInput(PacketQueue& packets, std::string const& url, std::stop_token open, std::stop_token play) {
    if (auto const& library = avLibrary(); !library)
        return std::unexpected(
            Error{ErrorKind::MediaFailed, fmt::format("Failed to open input stream: {}", library.error().message)});
    auto& callbacks = packets.inputCallbacks();
    callbacks = {std::move(open), std::move(play)};
    callbacks.heard = &packets.bytesRead;
    AVFormatContext* input = av().avformat_alloc_context();
    if (!input)
        return std::unexpected(
            Error{ErrorKind::MediaFailed, formatAvError("Failed to open input stream", AVERROR(ENOMEM))});
    input->interrupt_callback = {interruptInput, &callbacks};
    input->opaque = &callbacks;
    callbacks.defaultOpen = input->io_open;
    input->io_open = openResource;
    callbacks.defaultClose = input->io_close2;
    input->io_close2 = closeResource;
    // On failure the library frees the context itself.
    openingInput = &callbacks;
    int const opened = av().avformat_open_input(&input, url.c_str(), nullptr, nullptr);
    openingInput = nullptr;
    if (opened < 0) {
        if (callbacks.refusedManifestBytes > 0 && callbacks.manifestRead)
            return std::unexpected(
                Error{ErrorKind::MediaFailed,
                      fmt::format("Failed to open input stream: a manifest without its length, read past {} bytes",
                                  kManifestLimitBytes)});
        if (callbacks.refusedManifestBytes > 0)
            return std::unexpected(
                Error{ErrorKind::MediaFailed,
                      fmt::format("Failed to open input stream: a manifest of {} bytes, more than {}",
                                  callbacks.refusedManifestBytes, kManifestLimitBytes)});
        return std::unexpected(Error{ErrorKind::MediaFailed, formatAvError("Failed to open input stream", opened)});
    }
    // Read whole: later reads need no count, and no longer find one on this thread.
    if (input->pb && input->pb->read_packet == readCountedManifest)
        input->pb->read_packet = callbacks.manifestRead;
    packets.setInput(input);

    // The stream information is read from the input too: a server that stops sending
    // here would otherwise hold the opening past its time limit for ever.
    if (int const code = av().avformat_find_stream_info(input, nullptr); code < 0)
        return std::unexpected(Error{ErrorKind::MediaFailed, formatAvError("Failed to find stream info", code)});
    // Cut short, the examination may still answer success with half the stream's parameters.
    if (callbacks.open.stop_requested() || callbacks.play.stop_requested())
        return std::unexpected(
            Error{ErrorKind::MediaFailed, formatAvError("Failed to find stream info", AVERROR_EXIT)});
    callbacks.open = {};
    int const index = av().av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0)
        return std::unexpected(Error{ErrorKind::MediaFailed, formatAvError("Failed to find best stream", index)});
    discardOtherStreams(*input, index);
    AVStream* stream = input->streams[index];
    packets.setStream(stream);
    stream->duration = input->duration == AV_NOPTS_VALUE
        ? AV_NOPTS_VALUE
        : av().av_rescale_q(input->duration, kMicroseconds, stream->time_base);
    packets.resize(packetRingCapacity(stream->r_frame_rate, stream->codecpar->width, stream->codecpar->height,
                                      packets.windowUs()));
    return {};
}

MediaResult openDecoder(FrameQueue& frames) {
    AVStream const* stream = frames.packets().stream();
    AVCodec const* codec = av().avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext* decoder = av().avcodec_alloc_context3(codec);
    if (!decoder)
        return std::unexpected(Error{ErrorKind::MediaFailed, std::string("Failed to allocate codec context")});
    frames.setDecoder(decoder);
    if (int const code = av().avcodec_parameters_to_context(decoder, stream->codecpar); code < 0)
        return std::unexpected(
            Error{ErrorKind::MediaFailed, formatAvError("Failed to set codec context parameters", code)});
    decoder->pkt_timebase = stream->time_base;
    if (int const code = av().avcodec_open2(decoder, codec, nullptr); code < 0)
        return std::unexpected(Error{ErrorKind::MediaFailed, formatAvError("Failed to open codec", code)});
    decoder->time_base = stream->time_base;
    return {};
}

}  // namespace korvi::stream
