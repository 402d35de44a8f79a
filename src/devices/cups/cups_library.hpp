// libcups, loaded when a plot is first sent to a print server queue, so
// that a program that never does never loads it and the libraries it brings
// (Kerberos, GnuTLS, Avahi, D-Bus). The entry points the queue destination
// calls, taken by name; their declarations come from CUPS's header.
#pragma once
#include <cups/cups.h>

#include <string>

namespace tb {

struct CupsLibrary {
    decltype(&::cupsCancelJob2) cupsCancelJob2;
    decltype(&::cupsCreateJob) cupsCreateJob;
    decltype(&::cupsDoRequest) cupsDoRequest;
    decltype(&::cupsEncryption) cupsEncryption;
    decltype(&::cupsFinishDocument) cupsFinishDocument;
    decltype(&::cupsLastError) cupsLastError;
    decltype(&::cupsLastErrorString) cupsLastErrorString;
    decltype(&::cupsServer) cupsServer;
    decltype(&::cupsSetPasswordCB2) cupsSetPasswordCB2;
    decltype(&::cupsStartDocument) cupsStartDocument;
    decltype(&::cupsUser) cupsUser;
    decltype(&::cupsWriteRequestData) cupsWriteRequestData;
    decltype(&::httpAssembleURIf) httpAssembleURIf;
    decltype(&::httpClose) httpClose;
    decltype(&::httpConnect2) httpConnect2;
    decltype(&::httpSetTimeout) httpSetTimeout;
    decltype(&::ippAddString) ippAddString;
    decltype(&::ippAddStrings) ippAddStrings;
    decltype(&::ippDelete) ippDelete;
    decltype(&::ippFindAttribute) ippFindAttribute;
    decltype(&::ippGetInteger) ippGetInteger;
    decltype(&::ippGetString) ippGetString;
    decltype(&::ippNewRequest) ippNewRequest;
    decltype(&::ippPort) ippPort;
};

// The library, loaded at the first call and kept for the rest of the run;
// nullptr, with the loader's reason in *error, when it is not installed or
// lacks an entry point.
const CupsLibrary* cups_library(std::string* error = nullptr);

}  // namespace tb
