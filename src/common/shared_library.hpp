// A shared library loaded by name when it is first needed, kept for the
// rest of the run, and the table of its entry points that the caller uses.
#pragma once
#include <string>

namespace tb {

class SharedLibrary {
public:
    // Loads NAME; ok() and error() tell how it went.
    explicit SharedLibrary(const char* name);
    bool ok() const { return handle_ != nullptr && error_.empty(); }
    const std::string& error() const { return error_; }

    // The entry point SYMBOL into OUT; a missing one makes the library not
    // ok, error() naming the first.
    template <typename F>
    void take(const char* symbol, F& out) {
        out = reinterpret_cast<F>(find(symbol));
    }

private:
    void* find(const char* symbol);

    std::string name_;
    void* handle_ = nullptr;
    std::string error_;
};

// A TABLE of entry points filled by FILL(library, table) from the library
// NAME, for the whole run.
template <typename Table>
struct LoadedTable {
    Table table{};
    bool ok = false;
    std::string error;

    template <typename Fill>
    static LoadedTable load(const char* name, Fill fill) {
        LoadedTable t;
        SharedLibrary lib(name);
        if (lib.ok()) fill(lib, t.table);
        t.ok = lib.ok();
        t.error = lib.error();
        return t;
    }
    const Table* get(std::string* why) const {
        if (!ok && why) *why = error;
        return ok ? &table : nullptr;
    }
};

}  // namespace tb
