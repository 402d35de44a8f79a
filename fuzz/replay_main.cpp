// Replays every file of the given directories (or the given files) through
// LLVMFuzzerTestOneInput, so that committed corpora run as ordinary tests.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// Walks the arguments in order and hands each regular file's whole content to the linked fuzz
// target in a single call. All inputs share one process, so a target's static state carries over
// between them and an abort ends the run there.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

static int replay(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An empty file still reaches the target, with size 0 and a pointer that may be null.
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return 1;
}

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    int n = 0;
    for (int i = 1; i < argc; ++i) {
        fs::path arg(argv[i]);
        if (fs::is_directory(arg)) {
            // Subdirectories are descended into, in unspecified order.
            for (const auto& e : fs::recursive_directory_iterator(arg))
                if (e.is_regular_file()) n += replay(e.path());
        } else if (fs::exists(arg)) {
            n += replay(arg);
        } else {
            // Inputs from earlier arguments have already run by now.
            std::fprintf(stderr, "replay: %s not found\n", argv[i]);
            return 1;
        }
    }
    std::printf("replayed %d inputs\n", n);
    return 0;
}
