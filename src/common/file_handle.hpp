// An owned C stream that is closed when it goes out of scope.
#pragma once
#include <cstdio>
#include <memory>

namespace tb {

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace tb
