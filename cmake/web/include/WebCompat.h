// Given to every file of the browser build: what this toolchain's libc++ 13
// and its C library lack, in the names the code uses on the desktop.
#pragma once
#pragma clang system_header
#ifdef __cplusplus
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace std {
// Floating-point from_chars, read with strtod in the "C" locale (the only
// one the page has). Like the real one it takes no leading '+' or spaces.
inline from_chars_result kb_from_chars_double(const char* first, const char* last, double& value) {
    if (first == last || *first == '+' || *first == ' ' || *first == '\t' || *first == '\n') return {first, errc::invalid_argument};
    std::string text(first, last);
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE) return {stop, errc::result_out_of_range};
    value = v;
    return {stop, errc()};
}
inline from_chars_result from_chars(const char* first, const char* last, double& value, chars_format = chars_format::general) {
    return kb_from_chars_double(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value, chars_format = chars_format::general) {
    double d = 0;
    auto r = kb_from_chars_double(first, last, d);
    if (r.ec == errc()) value = static_cast<float>(d);
    return r;
}
}  // namespace std
#endif

// The allocator's figures and trim, in glibc's names (dlmalloc has both:
// its figures as struct mallinfo, its trim undeclared).
#include <malloc.h>
#ifdef __cplusplus
extern "C" {
#endif
int malloc_trim(size_t pad);
struct mallinfo2 {
    size_t arena, ordblks, smblks, hblks, hblkhd, usmblks, fsmblks, uordblks, fordblks, keepcost;
};
static inline struct mallinfo2 mallinfo2(void) {
    struct mallinfo m = mallinfo();
    struct mallinfo2 r = {(size_t)m.arena,   (size_t)m.ordblks, (size_t)m.smblks,   (size_t)m.hblks,    (size_t)m.hblkhd,
                          (size_t)m.usmblks, (size_t)m.fsmblks, (size_t)m.uordblks, (size_t)m.fordblks, (size_t)m.keepcost};
    return r;
}
#ifdef __cplusplus
}
#endif
