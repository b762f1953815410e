// Feeds every file of the given folders, or the given files, to the fuzz entry point
// once: the seed corpora run as ordinary tests, and a fuzzer's findings replay one by
// one. A fault stops the program through the sanitizers or fail().

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_target.h"

namespace korvi::fuzz {

void fail(char const* what) {
    std::fprintf(stderr, "fuzz property broken: %s\n", what);
    std::abort();
}

namespace {

std::vector<std::filesystem::path> inputFiles(int argc, char** argv) {
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path const path(argv[i]);
        if (!std::filesystem::is_directory(path)) {
            files.push_back(path);
            continue;
        }
        for (auto const& entry : std::filesystem::recursive_directory_iterator(path))
            if (entry.is_regular_file())
                files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string contentOf(std::filesystem::path const& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail(("cannot read " + path.string()).c_str());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace
}  // namespace korvi::fuzz

int main(int argc, char** argv) {
    auto const files = korvi::fuzz::inputFiles(argc, argv);
    // No input at all means a wrong path, not a clean run.
    if (files.empty()) {
        std::fprintf(stderr, "usage: %s <corpus folder or input file>...\n", argv[0]);
        return 2;
    }
    for (auto const& file : files) {
        auto const content = korvi::fuzz::contentOf(file);
        LLVMFuzzerTestOneInput(reinterpret_cast<std::uint8_t const*>(content.data()), content.size());
    }
    std::printf("%zu inputs replayed\n", files.size());
    return 0;
}
