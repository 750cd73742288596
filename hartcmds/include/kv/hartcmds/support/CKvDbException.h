#pragma once
// Base of the library's exception family: an error code, a formatted message and the mark that
// the message has already been shown to the user. Thrown by value and caught by reference; the
// message is read with GetErrorMessage (what() stays the standard one).

#include <cstdint>
#include <exception>
#include <string>

class CKvDbException : public std::exception {
public:
    // Longest message kept; longer formatted texts are cut to it.
    static constexpr std::size_t kMaxMessageLength = 4095;

    CKvDbException() = default;
    explicit CKvDbException(int code);
    // Code plus a printf-style message, as the applications raise their own errors.
    CKvDbException(int code, const char* format, ...) __attribute__((format(printf, 3, 4)));
    ~CKvDbException() override;

    // Replaces the message; an argument may be the former message.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

    const std::string& GetErrorMessage() const { return m_message; }
    int GetErrorCode() const { return m_code; }
    bool IsReported() const { return m_reported; }
    void SetReported(bool reported) { m_reported = reported; }

private:
    bool m_reported = false;
    std::int32_t m_code = 0;
    std::string m_message;
};
