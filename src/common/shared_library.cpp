#include "common/shared_library.hpp"

#include <dlfcn.h>

namespace tb {

SharedLibrary::SharedLibrary(const char* name) : name_(name) {
    // Never closed: threads and handlers of the library may outlive any one use.
    handle_ = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = ::dlerror();
        error_ = why ? why : "cannot load " + name_;
    }
}

void* SharedLibrary::find(const char* symbol) {
    if (!handle_) return nullptr;
    void* p = ::dlsym(handle_, symbol);
    if (!p && error_.empty()) error_ = name_ + " has no " + symbol;
    return p;
}

}  // namespace tb
