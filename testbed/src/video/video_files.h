// "/video/<name>": the clips that tests make with the ffmpeg program in the
// state folder's "video" folder, served with ranges, throttling and a pause.
#pragma once

#include <string>

namespace korvi::testbed {

class Router;

// Query options: "rate" (bytes per second), "pause_at" (byte offset) with
// "pause_ms" (one pause there) or "pause_until" (a pause there until a file of that
// name appears in the folder).
void registerVideoFiles(Router& router, std::string folder);

}  // namespace korvi::testbed
