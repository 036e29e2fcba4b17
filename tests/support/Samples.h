#pragma once

// The genuine sample files live outside the project, in ../shared/samples. Without them the tests
// that read them cannot run: in CI that is a failure, elsewhere a skip that says what went
// untested, loudly enough to be seen in a long run.

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace samples {

inline bool InCi() { return qgetenv("CI") == "true"; }

inline std::string MissingText(const std::string &folder, const std::string &what)
{
    return "SAMPLES MISSING: " + folder + " is absent, so " + what + " was NOT tested";
}

} // namespace samples

// Ends the calling test (or SetUp) when `present` is false: fails under CI=true, skips otherwise.
#define LYSSOR_REQUIRE_SAMPLES(present, folder, what)                                             \
    do {                                                                                          \
        if (!(present)) {                                                                         \
            const std::string lyssorMissing = samples::MissingText((folder), (what));             \
            if (samples::InCi())                                                                  \
                FAIL() << lyssorMissing;                                                          \
            std::fprintf(stderr, "*** %s ***\n", lyssorMissing.c_str());                          \
            GTEST_SKIP() << lyssorMissing;                                                        \
        }                                                                                         \
    } while (false)
