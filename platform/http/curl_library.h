// libcurl, loaded on first use. A run that sends no request (a headless
// script, most tests) does not pay for mapping libcurl and the thirty
// libraries it pulls in; the first request loads it with dlopen and runs
// curl_global_init once. The owning handles below free through the loaded
// library.
#pragma once

// Distinct handle types (CURL and CURLM are both `void` otherwise).
#ifndef CURL_STRICTER
#define CURL_STRICTER
#endif
#include <curl/curl.h>

#include <memory>
#include <string>

namespace platform::http {

// The libcurl entry points the client uses.
struct CurlApi {
    CURLcode (*global_init)(long);
    CURL* (*easy_init)();
    void (*easy_cleanup)(CURL*);
    void (*easy_reset)(CURL*);
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    const char* (*easy_strerror)(CURLcode);
    CURLM* (*multi_init)();
    CURLMcode (*multi_cleanup)(CURLM*);
    CURLMcode (*multi_add_handle)(CURLM*, CURL*);
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
    CURLMcode (*multi_perform)(CURLM*, int*);
    CURLMcode (*multi_poll)(CURLM*, struct curl_waitfd*, unsigned int, int, int*);
    CURLMsg* (*multi_info_read)(CURLM*, int*);
    curl_mime* (*mime_init)(CURL*);
    void (*mime_free)(curl_mime*);
    curl_mimepart* (*mime_addpart)(curl_mime*);
    CURLcode (*mime_name)(curl_mimepart*, const char*);
    CURLcode (*mime_filename)(curl_mimepart*, const char*);
    CURLcode (*mime_type)(curl_mimepart*, const char*);
    CURLcode (*mime_data)(curl_mimepart*, const char*, size_t);
    void (*slist_free_all)(curl_slist*);
    curl_slist* (*slist_append)(curl_slist*, const char*);
    CURLcode (*easy_perform)(CURL*);
    CURLMcode (*multi_wakeup)(CURLM*);
};

// The loaded library, or null with the reason (the library is missing or
// lacks an entry point). Thread-safe; loads at most once per process.
const CurlApi* curlApi(std::string* error = nullptr);

// A handle exists only once the library is loaded, so the deleters can use it.
struct CurlDeleter {
    void operator()(CURL* p) const { curlApi()->easy_cleanup(p); }
    void operator()(CURLM* p) const { curlApi()->multi_cleanup(p); }
    void operator()(curl_mime* p) const { curlApi()->mime_free(p); }
    void operator()(curl_slist* p) const { curlApi()->slist_free_all(p); }
};

using EasyPtr = std::unique_ptr<CURL, CurlDeleter>;
using MimePtr = std::unique_ptr<curl_mime, CurlDeleter>;
using SlistPtr = std::unique_ptr<curl_slist, CurlDeleter>;
using MultiPtr = std::unique_ptr<CURLM, CurlDeleter>;

} // namespace platform::http
