/*
 * Fills one process-wide table of libcups functions at the first call and hands out a pointer to
 * it from then on. The table is a function-local static, so C++ initialises it once even when
 * several threads arrive together, and later calls only reach get(). A failed load is kept in the
 * same way: a library installed while the program runs is not noticed until the next start.
 */
#include "devices/cups/cups_library.hpp"

#include "common/shared_library.hpp"

namespace tb {

const CupsLibrary* cups_library(std::string* error) {
    // Loaded once for the process, as the dynamic loader itself keeps it.
    static const LoadedTable<CupsLibrary> loaded =
        LoadedTable<CupsLibrary>::load("libcups.so.2", [](SharedLibrary& lib, CupsLibrary& t) {
            // The string picks the symbol and the member gives its type, so only matching spelling
            // keeps the two together. A new entry point needs a member in CupsLibrary and a line
            // here.
            lib.take("cupsCancelJob2", t.cupsCancelJob2);
            lib.take("cupsCreateJob", t.cupsCreateJob);
            lib.take("cupsDoRequest", t.cupsDoRequest);
            lib.take("cupsEncryption", t.cupsEncryption);
            lib.take("cupsFinishDocument", t.cupsFinishDocument);
            lib.take("cupsLastError", t.cupsLastError);
            lib.take("cupsLastErrorString", t.cupsLastErrorString);
            lib.take("cupsServer", t.cupsServer);
            lib.take("cupsSetPasswordCB2", t.cupsSetPasswordCB2);
            lib.take("cupsStartDocument", t.cupsStartDocument);
            lib.take("cupsUser", t.cupsUser);
            lib.take("cupsWriteRequestData", t.cupsWriteRequestData);
            lib.take("httpAssembleURIf", t.httpAssembleURIf);
            lib.take("httpClose", t.httpClose);
            lib.take("httpConnect2", t.httpConnect2);
            lib.take("httpSetTimeout", t.httpSetTimeout);
            lib.take("ippAddString", t.ippAddString);
            lib.take("ippAddStrings", t.ippAddStrings);
            lib.take("ippDelete", t.ippDelete);
            lib.take("ippFindAttribute", t.ippFindAttribute);
            lib.take("ippGetInteger", t.ippGetInteger);
            lib.take("ippGetString", t.ippGetString);
            lib.take("ippNewRequest", t.ippNewRequest);
            lib.take("ippPort", t.ippPort);
        });
    return loaded.get(error);
}

}  // namespace tb
