// The desktop program's own update: the new file and its descriptions.
#pragma once

#include <string>

namespace korvi::testbed {

class Router;

// The bytes of "/updates/korvi-next": a shell script that, when started, writes
// its own path into the file that KORVI_UPDATE_STARTED_FILE names.
std::string const& nextVersionFile();

// "/updates/korvi-next" (the file), "/updates/korvi-next.json" (its description:
// "FileName", "Version", "Size", "Sha256" and "Url", relative to the description)
// and "/updates/korvi-next-wrong-checksum.json" (the same with a "Sha256" that
// matches nothing). A slow download is a `set_fault` with `bytes_per_second` on
// the file's path.
void registerUpdateFiles(Router& router);

}  // namespace korvi::testbed
