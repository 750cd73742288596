#pragma once
// Tests of files that cannot be written whole: the process's file size limit stops a write part
// way, as a full disk would (the write fails with EFBIG instead of raising SIGXFSZ).

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <functional>

#include <sys/resource.h>

namespace kv::appkit::diag_test {

// Runs `body` with files limited to `bytes`, then puts the limit and the signal back.
inline void WithFileSizeLimit(std::uintmax_t bytes, const std::function<void()>& body) {
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    limited.rlim_cur = static_cast<rlim_t>(bytes);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    body();
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    std::signal(SIGXFSZ, previous);
}

}  // namespace kv::appkit::diag_test
