#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace Core {

// A text that a callee can write into a buffer the caller owns, without either side allocating.
class IString {
public:
    virtual void set(const char* text) = 0;
    virtual const char* get() = 0;

protected:
    ~IString() = default;  // never deleted through the interface
};

// Text object over a caller-owned byte buffer; the held text is at most capacity - 1 bytes.
class CString : public IString {
public:
    CString(char* buffer, int32_t capacity);

    // Copies at most capacity - 1 bytes and zero-fills the rest of the buffer.
    void set(const char* text) override;
    const char* get() override;

    // printf-style, behind the current end; a result that does not fit is cut.
    void append_format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void append_format_v(const char* format, va_list arguments);

    // Unsigned byte compare over at most capacity - 1 bytes.
    int compare(const char* text) const;

    // Destination must hold capacity bytes; the copy is zero-padded like set().
    void copy_to(char* destination) const;

    // ASCII letters only; bytes of 0x80 and above stay as they are.
    void make_upper();
    void make_lower();

    // Core::replace_all on the held text; the result is cut at capacity - 1 bytes. False when
    // refused (empty searched text, or a replacement that contains it).
    bool replace_all(const char* searched, const char* replacement);

    char* data() { return buffer; }
    const char* c_str() const { return buffer; }
    int32_t getCapacity() const { return capacity; }

protected:
    char* buffer;
    int32_t capacity;
};

// CString with its own inline buffer of N bytes, starting empty.
template <int32_t N>
class CStringBufferd : public CString {
public:
    CStringBufferd() : CString(storage, N) { storage[0] = 0; }
    CStringBufferd(const CStringBufferd& other) : CString(storage, N) { other.copy_to(storage); }
    CStringBufferd& operator=(const CStringBufferd& other)
    {
        if (this != &other)
            other.copy_to(storage);
        return *this;
    }

private:
    char storage[N];
};

// UTF-8 to UTF-16. destination null: the result is allocated (free with free_converted_text).
// length -1 means a NUL-terminated source.
char16_t* utf8_to_wide(const char* source, char16_t* destination, int length);

// NUL-terminated UTF-16 to UTF-8; destination null: the result is allocated.
char* wide_to_utf8(const char16_t* source, char* destination);

// Frees what either conversion allocated.
void free_converted_text(void* text);

}  // namespace Core
