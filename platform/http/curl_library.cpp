/*
 * Loads libcurl at run time and fills a table of function pointers to it. The first curlApi call
 * runs load, which opens the library, looks up each entry point and initialises curl; later calls
 * return the stored result, success or failure. Callers reach curl through the returned table and
 * get null if any step failed.
 */
#include "platform/http/curl_library.h"

#include <dlfcn.h>

#include <mutex>

#ifndef HOOP_CURL_SONAME
// Must be a string literal, since the messages below join it to neighbouring literals. A build can
// define another name.
#define HOOP_CURL_SONAME "libcurl.so.4"
#endif

namespace platform::http {

namespace {

// `api` may be partly filled when loading stops midway, so it counts only while `ok` is true;
// otherwise `error` says why.
struct Loaded {
    CurlApi api{};
    bool ok = false;
    std::string error;
};

// Fn is deduced from the table field, so the symbol is cast to the type declared there. The
// compiler cannot check that the name matches the field, so each pair must be kept right by hand.
template <class Fn> bool resolve(void* lib, const char* name, Fn& fn, std::string& error) {
    void* sym = dlsym(lib, name);
    if (!sym) {
        error = std::string(HOOP_CURL_SONAME " has no ") + name;
        return false;
    }
    fn = reinterpret_cast<Fn>(sym);
    return true;
}

Loaded load() {
    Loaded l;
    // Kept loaded for the life of the process: curl's global state and any
    // handle still alive at exit depend on it.
    void* lib = dlopen(HOOP_CURL_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        // Stored before use because dlerror clears its message once read, so a second call could
        // return null.
        const char* why = dlerror();
        l.error = std::string("cannot load " HOOP_CURL_SONAME ": ") + (why ? why : "unknown error");
        return l;
    }
    CurlApi& a = l.api;
    // The chain stops at the first missing symbol, leaving its name in the error, for example
    // "libcurl.so.4 has no curl_multi_poll". A new CurlApi field needs a line here, or it stays
    // null.
    bool ok = resolve(lib, "curl_global_init", a.global_init, l.error) &&
              resolve(lib, "curl_easy_init", a.easy_init, l.error) &&
              resolve(lib, "curl_easy_cleanup", a.easy_cleanup, l.error) &&
              resolve(lib, "curl_easy_reset", a.easy_reset, l.error) &&
              resolve(lib, "curl_easy_setopt", a.easy_setopt, l.error) &&
              resolve(lib, "curl_easy_getinfo", a.easy_getinfo, l.error) &&
              resolve(lib, "curl_easy_strerror", a.easy_strerror, l.error) &&
              resolve(lib, "curl_multi_init", a.multi_init, l.error) &&
              resolve(lib, "curl_multi_cleanup", a.multi_cleanup, l.error) &&
              resolve(lib, "curl_multi_add_handle", a.multi_add_handle, l.error) &&
              resolve(lib, "curl_multi_remove_handle", a.multi_remove_handle, l.error) &&
              resolve(lib, "curl_multi_perform", a.multi_perform, l.error) &&
              resolve(lib, "curl_multi_poll", a.multi_poll, l.error) &&
              resolve(lib, "curl_multi_info_read", a.multi_info_read, l.error) &&
              resolve(lib, "curl_mime_init", a.mime_init, l.error) &&
              resolve(lib, "curl_mime_free", a.mime_free, l.error) &&
              resolve(lib, "curl_mime_addpart", a.mime_addpart, l.error) &&
              resolve(lib, "curl_mime_name", a.mime_name, l.error) &&
              resolve(lib, "curl_mime_filename", a.mime_filename, l.error) &&
              resolve(lib, "curl_mime_type", a.mime_type, l.error) &&
              resolve(lib, "curl_mime_data", a.mime_data, l.error) &&
              resolve(lib, "curl_slist_free_all", a.slist_free_all, l.error) &&
              resolve(lib, "curl_slist_append", a.slist_append, l.error) &&
              resolve(lib, "curl_easy_perform", a.easy_perform, l.error) &&
              resolve(lib, "curl_multi_wakeup", a.multi_wakeup, l.error);
    if (!ok) return l;
    // Has to succeed before other curl functions are used. It runs inside curlApi's call_once, so
    // threads cannot initialise curl side by side.
    if (a.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        l.error = "curl_global_init failed";
        return l;
    }
    l.ok = true;
    return l;
}

} // namespace

const CurlApi* curlApi(std::string* error) {
    static std::once_flag once;
    static Loaded loaded;
    // Concurrent first callers wait here until loading ends; afterwards `loaded` is only read, so
    // no lock is needed. A failed load is kept and not tried again.
    std::call_once(once, [] { loaded = load(); });
    if (!loaded.ok && error) *error = loaded.error;
    // Points into the static object, so the caller must not free it.
    return loaded.ok ? &loaded.api : nullptr;
}

} // namespace platform::http
