#pragma once

#include <cstdint>

#include "model/test/sample_models.h"
#include "test_manager/stream/readers/resolution_stream.h"

namespace korvi::stream {

// The sample a resolution starts with, from its entry in the stream list.
model::TestStreamSampleModel initialSample(std::uint16_t resolution, ResolutionStream const& stream, bool viaManifest);

}  // namespace korvi::stream
